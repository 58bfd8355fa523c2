/*
 * Keeps its own copy of the ship table as raw bytes and predicts what the boxes and the file must
 * hold after a user step. The constructor cuts the table out of the file, DisplayShip and
 * DisplaySlot turn its fields into box texts, and CommitShip and CommitSlot write edited boxes
 * back. Both commits take their address from current_ship_ and current_slot_, so they must run
 * before either index moves. SavedFile finally lays the table's known fields over the start-up
 * file.
 */
#include "tests/editor/editor_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace editor::testing {
namespace {

// Where each release keeps ship entry 0, and the layout of an entry.
constexpr std::int64_t kTableBases[EditorModel::kReleases] = {0x2B5E1, 0x2B921, 0x2B931};
constexpr int kEntrySize = EditorModel::kEntrySize;
constexpr int kTableSize = EditorModel::kShips * kEntrySize;
struct FieldAt {
  int offset;
  int width;  // 2: a signed 16-bit number, low byte first
};
constexpr FieldAt kShipFields[EditorModel::kShipBoxes] = {
    {0, 3}, {10, 24}, {38, 2}, {40, 2}, {42, 2}, {46, 2}, {50, 2}, {68, 5},
};
constexpr int kFirstSlotAt = 106;
constexpr int kSlotSize = 8;
constexpr int kSlotFieldAt[EditorModel::kSlotBoxes] = {0, 2, 4, 6};
constexpr int kProjCountBox = 3;

// The range rule's bounds and its replacement, and the projectile-count cap.
constexpr double kRangeLow = 0;
constexpr double kRangeHigh = 32000;
constexpr std::int16_t kReplacement = 32000;
constexpr std::string_view kReplacementText = "32000";
constexpr double kProjCountCap = 255;

// Nearest, halves to the even neighbour, held to 16 bits.
std::int16_t Nearest16(double value) {
  // The clamp comes before the cast because a double outside 16 bits has no defined conversion.
  // 12.5 gives 12, 13.5 gives 14 and 40000 gives 32767.
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

// How the editor shows a number: a space or a minus sign, then the digits.
std::string Shown(std::int16_t value) {
  // Widening to int first lets -32768 show its digits, since its absolute value does not fit 16
  // bits.
  return (value < 0 ? "-" : " ") + std::to_string(std::abs(static_cast<int>(value)));
}

std::int16_t Get16(const std::string& bytes, std::int64_t at) {
  // Without the cast to unsigned, a byte of 0x80 or more could sign-extend and overwrite the high
  // half.
  const auto low = static_cast<std::uint8_t>(bytes[at]);
  const auto high = static_cast<std::uint8_t>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

void Put16(std::string& bytes, std::int64_t at, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[at] = static_cast<char>(bits & 0xFF);
  bytes[at + 1] = static_cast<char>(bits >> 8);
}

// Relative to the table, not the file: ship 1, box 2 is 224 + 38 = 262.
std::int64_t ShipInTable(int ship, int box) {
  return static_cast<std::int64_t>(ship) * kEntrySize + kShipFields[box].offset;
}

// Ship 1, slot 2, box 3 is 224 + 106 + 2 * 8 + 6 = 352.
std::int64_t SlotInEntries(int ship, int slot, int box) {
  return static_cast<std::int64_t>(ship) * kEntrySize + kFirstSlotAt + slot * kSlotSize +
         kSlotFieldAt[box];
}

}  // namespace

EditorModel::EditorModel(std::string file, std::optional<int> release)
    : file_(std::move(file)), release_(release) {
  if (release_) {
    // The file must reach at least the table's base, or substr throws.
    table_ = file_.substr(static_cast<std::size_t>(kTableBases[*release_]), kTableSize);
    table_.resize(kTableSize, '\0');  // a file that ends early reads as zero bytes
  } else {
    // Nothing is read from a file of no known release: names of spaces, values of 0.
    table_.assign(kTableSize, '\0');
    for (int ship = 0; ship < kShips; ++ship)
      for (int box = 0; box < kShipBoxes; ++box)
        if (IsNameBox(box))
          table_.replace(ShipInTable(ship, box), NameWidth(box), NameWidth(box), ' ');
  }
  saved_table_ = table_;
}

bool EditorModel::HasUnsavedChanges() const {
  // Commits run on a copy, so asking changes nothing here. Bytes are compared, not texts: "007"
  // typed over " 7" counts as no change.
  EditorModel committed = *this;
  committed.CommitShip();
  committed.CommitSlot();
  return committed.table_ != saved_table_;
}

void EditorModel::Saved() {
  // Slot edits still waiting in their boxes are not in table_, so they go on counting as unsaved.
  saved_table_ = table_;
}

std::int64_t EditorModel::TableBase(int release) {
  return kTableBases[release];
}

std::int64_t EditorModel::ShipFieldOffset(int release, int ship, int box) {
  return kTableBases[release] + ShipInTable(ship, box);
}

std::int64_t EditorModel::SlotFieldOffset(int release, int ship, int slot, int box) {
  return kTableBases[release] + SlotInEntries(ship, slot, box);
}

int EditorModel::NameWidth(int box) {
  return kShipFields[box].width;
}

std::int16_t EditorModel::Number(int ship, int box) const {
  return Get16(table_, ShipInTable(ship, box));
}

std::int64_t EditorModel::SlotInTable(int box) const {
  return SlotInEntries(current_ship_, current_slot_, box);
}

void EditorModel::DisplayShip() {
  for (int box = 0; box < kShipBoxes; ++box) {
    if (IsNameBox(box)) {
      ship_boxes_[box] = {table_.substr(ShipInTable(current_ship_, box), NameWidth(box)), 0};
    } else {
      const std::int16_t value = Number(current_ship_, box);
      ship_boxes_[box] = {Shown(value), static_cast<double>(value)};
    }
    // Remembering the text just shown is what lets a commit skip a box nobody edited.
    ship_synced_[box] = ship_boxes_[box].text;
  }
}

void EditorModel::DisplaySlot() {
  for (int box = 0; box < kSlotBoxes; ++box) {
    const std::int16_t value = Get16(table_, SlotInTable(box));
    slot_boxes_[box] = {Shown(value), static_cast<double>(value)};
    slot_synced_[box] = slot_boxes_[box].text;
  }
}

void EditorModel::Start() {
  current_ship_ = 0;
  DisplayShip();
  // The pick's commits find nothing edited and write nothing; its display step then fills the slot
  // boxes for the first time.
  PickShip(0);
}

void EditorModel::CommitShip() {
  for (int box = 0; box < kShipBoxes; ++box) {
    Box& shown = ship_boxes_[box];
    // An untouched field keeps even a value the range rule would refuse, such as -250.
    if (shown.text == ship_synced_[box]) continue;
    const std::int64_t at = ShipInTable(current_ship_, box);
    if (IsNameBox(box)) {
      const auto width = static_cast<std::size_t>(NameWidth(box));
      // The box itself is cut too, but the padding goes only to the table: "AB" in the 3-byte name
      // is stored as "AB " and still shows "AB".
      if (shown.text.size() > width) shown.text.resize(width);
      std::string stored = shown.text;
      stored.resize(width, ' ');
      table_.replace(at, width, stored);
    } else if (shown.value > kRangeLow && shown.value < kRangeHigh) {
      // The range is tested before rounding, so 0.4 is stored as 0 and 31999.5 as 32000, while the
      // box keeps the typed text.
      Put16(table_, at, Nearest16(shown.value));
    } else {
      // Both bounds are excluded, so 0 ends up here. The text has no leading space, unlike one
      // made by Shown.
      shown = {std::string(kReplacementText), kReplacement};
      Put16(table_, at, kReplacement);
    }
    ship_synced_[box] = shown.text;
  }
}

void EditorModel::PickShip(int ship) {
  CommitShip();
  CommitSlot();  // the Weapons form's edits go to the slot they show, of the ship left
  current_ship_ = ship;
  DisplayShip();
  current_slot_ = 0;
  DisplaySlot();
}

void EditorModel::TypeIntoShipBox(int box, Box typed) {
  ship_boxes_[box] = std::move(typed);
}

void EditorModel::CommitSlot() {
  for (int box = 0; box < kSlotBoxes; ++box) {
    // Unlike a ship box, a slot box keeps its typed text after the commit: 256 stays on view while
    // 255 is stored.
    const Box& shown = slot_boxes_[box];
    if (shown.text == slot_synced_[box]) continue;
    const bool capped = box == kProjCountBox && shown.value > kProjCountCap;
    Put16(table_, SlotInTable(box),
          capped ? static_cast<std::int16_t>(kProjCountCap) : Nearest16(shown.value));
    slot_synced_[box] = shown.text;
  }
}

void EditorModel::OpenWeapons() {
  CommitSlot();
  current_slot_ = 0;
  weapons_shown_ = true;
  DisplaySlot();
}

void EditorModel::StepSlot(int step) {
  CommitSlot();
  // At either end the slot stays the same, yet the commit and redisplay still turn a typed "007"
  // into " 7".
  current_slot_ = std::clamp(current_slot_ + step, 0, kSlots - 1);
  DisplaySlot();
}

void EditorModel::CloseWeapons() {
  CommitSlot();
  weapons_shown_ = false;
}

void EditorModel::TypeIntoSlotBox(int box, Box typed) {
  slot_boxes_[box] = std::move(typed);
}

std::string EditorModel::SlotLabel() const {
  return Shown(static_cast<std::int16_t>(current_slot_));
}

std::string EditorModel::SavedFile() const {
  if (!release_) return file_;
  std::string saved = file_;
  const std::int64_t base = kTableBases[*release_];
  const auto copy = [&](std::int64_t at, int width) {
    // Equal widths on both sides keep the file's length. Bytes between fields, such as 3 to 9 of
    // an entry, stay as they were at start-up.
    saved.replace(static_cast<std::size_t>(base + at), static_cast<std::size_t>(width), table_,
                  static_cast<std::size_t>(at), static_cast<std::size_t>(width));
  };
  for (int ship = 0; ship < kShips; ++ship) {
    for (int box = 0; box < kShipBoxes; ++box) copy(ShipInTable(ship, box), kShipFields[box].width);
    for (int slot = 0; slot < kSlots; ++slot)
      for (int box = 0; box < kSlotBoxes; ++box) copy(SlotInEntries(ship, slot, box), 2);
  }
  return saved;
}

}  // namespace editor::testing
