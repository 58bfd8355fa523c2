#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"
#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "runtime/terminal/memory/memory_terminal.h"
#include "ship/format/flight_ovl.h"
#include "tests/support/backup_note.h"
#include "tests/support/file_compare.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace editor::testing {

namespace fo = ship::flight_ovl;

using tests::kBackupNote;

// The editor on an in-memory terminal, for a test that runs it more than once or in a child
// process.
struct EditorOnMemory {
  explicit EditorOnMemory(const std::string& path) : editor(terminal, path) {}
  // A program that ended before its script did would skip the checks of the steps left.
  ~EditorOnMemory() {
    if (terminal.steps_left() != 0)
      ADD_FAILURE() << "the program ended with idle steps of the script unrun";
  }
  EditorOnMemory(const EditorOnMemory&) = delete;
  EditorOnMemory& operator=(const EditorOnMemory&) = delete;

  // Whether any row of the screen shows the text.
  bool Shows(std::string_view text) const {
    for (int row = 0; row < rt::kScreenRows; ++row)
      if (terminal.RowText(row).find(text) != std::string::npos) return true;
    return false;
  }
  void SaveChanges() {
    terminal.Char('f', rt::kAlt);
    terminal.Char('s');
  }
  void Type(std::string_view box, std::string_view text) {
    editor.runtime().SetPropertyByName(kShipForm, box, rt::TextProperty::Text, text);
  }

  rt::MemoryTerminal terminal;
  Editor editor;
};

// The editor on an in-memory terminal, working on a sample FLIGHT.OVL in a scratch folder.
class EditorTest : public ::testing::Test {
 protected:
  // A program that ended before its script did would skip the checks of the steps left.
  void TearDown() override {
    EXPECT_EQ(term.steps_left(), 0U) << "the program ended with idle steps of the script unrun";
  }

  // Writes the sample of a release (none: a file of no known release) as FLIGHT.OVL.
  void WriteSample(std::optional<ship::Release> release = ship::Release::V1_0) {
    release_ = release;
    original_ = tools::SampleOverlay(release, tools::kDefaultSeed);
    folder_.Write("FLIGHT.OVL", original_);
  }
  // Changes the sample before the editor starts: a 16-bit field of a ship.
  void PutValue(int ship, ship::ShipField field, std::int16_t value) {
    PutBytes(fo::FieldOffset(Base(), ship, field), LittleEndian(value));
    folder_.Write("FLIGHT.OVL", original_);
  }

  // And a 16-bit field of a weapon slot.
  void PutSlotValue(int ship, int slot, ship::SlotField field, std::int16_t value) {
    PutBytes(fo::FieldOffset(Base(), ship, slot, field), LittleEndian(value));
    folder_.Write("FLIGHT.OVL", original_);
  }

  // Steps run one after the other whenever the editor waits for input; the first sees the
  // version box.
  void Script(std::initializer_list<std::function<void()>> steps) {
    for (const auto& step : steps) term.AtIdle(step);
  }
  // Runs the editor until the script ends or the program ends; returns what Run returned.
  [[nodiscard]] int Run() { return editor.Run(); }

  // Text boxes and labels, by name.
  std::string Text(const rt::FormDesign& form, std::string_view name) {
    return editor.runtime().GetPropertyByName(form, name, rt::TextProperty::Text);
  }
  std::string Caption(const rt::FormDesign& form, std::string_view name) {
    return editor.runtime().GetPropertyByName(form, name, rt::TextProperty::Caption);
  }
  void SetText(const rt::FormDesign& form, std::string_view name, std::string_view text) {
    editor.runtime().SetPropertyByName(form, name, rt::TextProperty::Text, text);
  }
  // The control that has the focus on the active form, by name.
  std::string Focused() {
    const rt::FormDesign* form = editor.runtime().ActiveForm();
    if (form == nullptr) return "";
    const int place = editor.runtime().FocusedPlace(*form);
    return place == 0 ? "" : std::string(form->At(place).name);
  }
  // Whether any row of the screen shows the text.
  bool Shows(std::string_view text) const {
    for (int row = 0; row < rt::kScreenRows; ++row)
      if (term.RowText(row).find(text) != std::string::npos) return true;
    return false;
  }

  const ship::ShipRecord& Record(int ship) const { return editor.data().ship.table.records[ship]; }
  const ship::WeaponSlot& Slot(int ship, int slot) const {
    return editor.data().ship.table.slots[ship][slot];
  }

  std::int32_t Base() const { return release_ ? fo::MarkerOf(*release_).table_base : 0; }
  static std::string LittleEndian(std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
  }
  // The sample's bytes with these changed.
  void PutBytes(std::int64_t offset, std::string_view bytes) {
    original_.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
  }
  std::string FileBytes() const { return folder_.Read("FLIGHT.OVL"); }
  // Where two files' bytes first differ, or an empty text when they are the same; files are
  // too long to be shown whole in a failure.
  static std::string Difference(const std::string& actual, const std::string& expected) {
    return tests::FirstDifference(actual, expected);
  }
  const std::string& original() const { return original_; }
  const tests::ScratchFolder& folder() const { return folder_; }

  // Keys that reach the menu and its entries.
  void Menu(char title, std::optional<char> item = std::nullopt) {
    term.Char(static_cast<char32_t>(title), rt::kAlt);
    if (item) term.Char(static_cast<char32_t>(*item));
  }

  tests::ScratchFolder folder_;
  std::optional<ship::Release> release_;
  std::string original_;
  rt::MemoryTerminal term;
  Editor editor{term, folder_.PathOf("FLIGHT.OVL")};
};

}  // namespace editor::testing
