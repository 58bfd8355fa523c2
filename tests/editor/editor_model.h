#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace editor::testing {

// What the editor must do with the ship table and the boxes of its two forms, worked out apart
// from the editor's code: the file's layout and the commit rules are stated here again, so that
// a whole-file compare against this model checks them. Boxes are numbered in commit order:
// Ship 0 tbShortName, 1 tbLongName, 2 tbEnginePower, 3 tbFwdShield, 4 tbRearShield, 5 tbHull,
// 6 tbSpeed, 7 tbCPFileName; Weapons 0 tbXAxis, 1 tbYAxis, 2 tbZAxis, 3 tbProjCount.
class EditorModel {
 public:
  static constexpr int kShips = 17;
  static constexpr int kSlots = 8;
  static constexpr int kShipBoxes = 8;
  static constexpr int kSlotBoxes = 4;
  static constexpr int kReleases = 3;  // V1.0, V1.1, V1.1a
  static constexpr int kEntrySize = 224;

  // A box: its text, and the number that text reads as where it is a number box.
  struct Box {
    std::string text;
    double value = 0;
  };

  // The file as it stands at start-up, of the release with that index (none: no known release).
  EditorModel(std::string file, std::optional<int> release);

  // Offsets in the file: of ship entry 0, of a ship box's field and of a weapon slot box's
  // field.
  static std::int64_t TableBase(int release);
  static std::int64_t ShipFieldOffset(int release, int ship, int box);
  static std::int64_t SlotFieldOffset(int release, int ship, int slot, int box);
  static bool IsNameBox(int box) { return box == 0 || box == 1 || box == 7; }
  static int NameWidth(int box);

  // What the user does. Start is the first focus of the ship list, which selects ship 0.
  void Start();
  void PickShip(int ship);
  void TypeIntoShipBox(int box, Box typed);
  void CommitShip();  // the first step of Save Changes
  void OpenWeapons();
  void StepSlot(int step);  // Next +1, Prev -1
  void CloseWeapons();      // Done
  void TypeIntoSlotBox(int box, Box typed);

  // What the editor must show.
  int current_ship() const { return current_ship_; }
  int current_slot() const { return current_slot_; }
  bool weapons_shown() const { return weapons_shown_; }
  const Box& ShipBox(int box) const { return ship_boxes_[box]; }
  const Box& SlotBox(int box) const { return slot_boxes_[box]; }
  std::string SlotLabel() const;
  bool known() const { return release_.has_value(); }

  // Whether the table, with the edited boxes of both forms committed, differs from the file as
  // loaded or last saved.
  bool HasUnsavedChanges() const;
  void Saved();  // after a save answered Yes of a file of a known release

  // What FLIGHT.OVL must hold after a save answered Yes: the file of start-up with the known
  // bytes of the table as they stand now, or unchanged when its release is not known.
  std::string SavedFile() const;

 private:
  std::int16_t Number(int ship, int box) const;
  void DisplayShip();
  void DisplaySlot();
  void CommitSlot();
  std::int64_t SlotInTable(int box) const;

  std::string file_;
  std::optional<int> release_;
  std::string table_;        // the 17 entries, as the editor holds them
  std::string saved_table_;  // and as the file holds them
  int current_ship_ = 0;
  int current_slot_ = 0;
  bool weapons_shown_ = false;
  // What each box holds, and what it held when the editor last filled or committed it: a box
  // still holding that is unedited, and its commit leaves the field alone.
  std::array<Box, kShipBoxes> ship_boxes_;
  std::array<std::string, kShipBoxes> ship_synced_;
  std::array<Box, kSlotBoxes> slot_boxes_;
  std::array<std::string, kSlotBoxes> slot_synced_;
};

}  // namespace editor::testing
