#include "editor/ship_form.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "editor/commit_rules.h"
#include "editor/editor_data.h"
#include "editor/weapons_form.h"
#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "runtime/base/values.h"
#include "runtime/forms/forms_runtime.h"
#include "ship/overlay_io.h"
#include "ship/overlay_save.h"
#include "ship/ship_table.h"

namespace editor {
namespace {

using rt::Kind;
using rt::NumberProperty;
using rt::TextProperty;
using ship::ShipField;

// Places 1 to 24. Every control has background 7.
constexpr rt::ControlDesign kShipControls[] = {
    {.name = "lbShips",
     .kind = Kind::ListBox,
     .rect = {2, 0, 30, 8},
     .tab_index = 0,
     .fg = 0,
     .bg = 7},
    {.name = "tbShortName",
     .kind = Kind::TextBox,
     .rect = {34, 1, 13, 3},
     .tab_index = 1,
     .fg = 0,
     .bg = 7},
    {.name = "Label1",
     .kind = Kind::Label,
     .caption = " Short Name",
     .rect = {33, 0, 12, 1},
     .tab_index = 10,
     .fg = 4,
     .bg = 7},
    {.name = "Label2",
     .kind = Kind::Label,
     .caption = " Long Name",
     .rect = {33, 4, 11, 1},
     .tab_index = 11,
     .fg = 4,
     .bg = 7},
    {.name = "tbLongName",
     .kind = Kind::TextBox,
     .rect = {34, 5, 27, 3},
     .tab_index = 3,
     .fg = 0,
     .bg = 7},
    {.name = "tbEnginePower",
     .kind = Kind::TextBox,
     .rect = {2, 9, 9, 3},
     .tab_index = 4,
     .fg = 0,
     .bg = 7},
    {.name = "Label3",
     .kind = Kind::Label,
     .caption = " Power",
     .rect = {2, 8, 7, 1},
     .tab_index = 12,
     .fg = 1,
     .bg = 7},
    {.name = "Label4",
     .kind = Kind::Label,
     .caption = " FShld",
     .rect = {29, 8, 7, 1},
     .tab_index = 13,
     .fg = 2,
     .bg = 7},
    {.name = "tbFwdShield",
     .kind = Kind::TextBox,
     .rect = {29, 9, 9, 3},
     .tab_index = 7,
     .fg = 0,
     .bg = 7},
    {.name = "Label6",
     .kind = Kind::Label,
     .caption = " Hull",
     .rect = {11, 8, 6, 1},
     .tab_index = 14,
     .fg = 1,
     .bg = 7},
    {.name = "Label5",
     .kind = Kind::Label,
     .caption = " RShld",
     .rect = {38, 8, 7, 1},
     .tab_index = 15,
     .fg = 2,
     .bg = 7},
    {.name = "tbHull",
     .kind = Kind::TextBox,
     .rect = {11, 9, 9, 3},
     .tab_index = 5,
     .fg = 0,
     .bg = 7},
    {.name = "tbRearShield",
     .kind = Kind::TextBox,
     .rect = {38, 9, 9, 3},
     .tab_index = 8,
     .fg = 0,
     .bg = 7},
    {.name = "Label7",
     .kind = Kind::Label,
     .caption = " Speed",
     .rect = {20, 8, 7, 1},
     .tab_index = 16,
     .fg = 1,
     .bg = 7},
    {.name = "tbSpeed",
     .kind = Kind::TextBox,
     .rect = {20, 9, 9, 3},
     .tab_index = 6,
     .fg = 0,
     .bg = 7},
    {.name = "cbWeapons",
     .kind = Kind::CommandButton,
     .caption = "&Weapons",
     .rect = {49, 9, 11, 3},
     .tab_index = 9,
     .bg = 7},
    {.name = "Label8",
     .kind = Kind::Label,
     .caption = " CP Filename",
     .rect = {48, 0, 13, 1},
     .tab_index = 17,
     .fg = 4,
     .bg = 7},
    {.name = "tbCPFileName",
     .kind = Kind::TextBox,
     .rect = {48, 1, 13, 3},
     .tab_index = 2,
     .fg = 0,
     .bg = 7},
    {.name = "FileMenu", .kind = Kind::MenuTitle, .caption = "&File"},
    {.name = "FileSave", .kind = Kind::MenuItem, .parent = 19, .caption = "&Save Changes"},
    {.name = "FileSaveAbort", .kind = Kind::MenuItem, .parent = 19, .caption = "&Return to editor"},
    {.name = "Sep1", .kind = Kind::MenuSeparator, .parent = 19, .caption = "-"},
    {.name = "FileExit", .kind = Kind::MenuItem, .parent = 19, .caption = "E&xit"},
    {.name = "FileAbout", .kind = Kind::MenuTitle, .caption = "&About"},
};

constexpr int Place(std::string_view name) {
  return rt::PlaceOf(kShipControls, name);
}

constexpr int kLbShips = Place("lbShips");
static_assert(Place("FileMenu") == 19, "menu entries name their title by its place");

// The boxes of the current ship, in the order of commit and display, with the field each shows.
struct ShipBox {
  int place;
  ShipField field;
};
constexpr ShipBox kShipBoxes[kShipBoxCount] = {
    {Place("tbShortName"), ShipField::ShortName},
    {Place("tbLongName"), ShipField::LongName},
    {Place("tbEnginePower"), ShipField::EnginePower},
    {Place("tbFwdShield"), ShipField::FwdShield},
    {Place("tbRearShield"), ShipField::RearShield},
    {Place("tbHull"), ShipField::Hull},
    {Place("tbSpeed"), ShipField::Speed},
    {Place("tbCPFileName"), ShipField::CPFileName},
};

constexpr std::string_view kCr = "\r";
constexpr std::string_view kVersionTitle = "Version Info...";
constexpr std::string_view kSaveTitle = "Save Changes...";

std::string BoxText(rt::Runtime& runtime, int place) {
  return runtime.GetProperty(kShipForm, place, TextProperty::Text);
}
void SetBoxText(rt::Runtime& runtime, int place, std::string_view text) {
  runtime.SetProperty(kShipForm, place, TextProperty::Text, text);
}

// A box whose text the commit changes (a name cut to its field, a number out of range) shows
// the change.
template <std::size_t N>
void CommitBox(rt::Runtime& runtime, int place, rt::FixedText<N>& field) {
  const std::string text = BoxText(runtime, place);
  const std::string kept = CapLength(text, N);
  if (kept != text) SetBoxText(runtime, place, kept);
  rt::StoreFixedText(field, kept);
}

void CommitBox(rt::Runtime& runtime, int place, std::int16_t& field) {
  const std::string text = BoxText(runtime, place);
  const RangeCommit commit = CommitShipValue(text);
  if (commit.box_text != text) SetBoxText(runtime, place, commit.box_text);
  field = commit.value;
}

// Stores the boxes the user has edited into the current ship's record. A box that still holds
// what the program last put into it leaves its field as it stands, so that a visit never
// changes a value nobody typed.
void CommitShip(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  ship::ShipRecord& record = data.ship.table.records[data.ship.current_ship];
  for (int i = 0; i < kShipBoxCount; ++i) {
    const ShipBox& box = kShipBoxes[i];
    if (BoxText(runtime, box.place) == data.shown_ship_texts[i]) continue;
    ship::VisitField(record, box.field,
                     [&](auto& member) { CommitBox(runtime, box.place, member); });
    data.shown_ship_texts[i] = BoxText(runtime, box.place);
  }
}

template <std::size_t N>
std::string FieldText(const rt::FixedText<N>& field) {
  return rt::ReadFixedText(field);
}
std::string FieldText(std::int16_t value) {
  return rt::NumberToText(value);
}

// Puts the current ship's record into the eight boxes: texts whole, padding included.
void DisplayShip(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  const ship::ShipRecord& record = data.ship.table.records[data.ship.current_ship];
  for (int i = 0; i < kShipBoxCount; ++i) {
    const ShipBox& box = kShipBoxes[i];
    data.shown_ship_texts[i] =
        ship::VisitField(record, box.field, [](const auto& member) { return FieldText(member); });
    SetBoxText(runtime, box.place, data.shown_ship_texts[i]);
  }
}

void ShipLoad(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  for (int i = 0; i < ship::flight_ovl::kShips; ++i)
    runtime.AddListItem(kShipForm, kLbShips, ship::kShipListTexts[i], i);

  data.ship = {};
  const int number = data.files.NextFileNumber();
  data.files.OpenBinary(data.overlay_path, number);
  data.ship.release = ship::DetectRelease(data.files, number);
  std::string message;
  std::string_view title;
  if (data.ship.release) {
    const auto& marker = ship::flight_ovl::MarkerOf(*data.ship.release);
    message = std::string(marker.found_text) + std::string(kCr) + std::string(marker.edition_text);
    title = kVersionTitle;
  }
  runtime.MessageBox(message, rt::kMbOk, title);
  // The table of a file whose release is unknown lies nowhere known: nothing is read, and the
  // records stay blank.
  if (data.ship.release) ship::LoadTable(data.files, number, *data.ship.release, data.ship.table);
  data.on_disk = data.ship.table;
  data.files.CloseAllFiles();
  if (!data.ship.release) {
    runtime.MessageBox(
        "FLIGHT.OVL is not a file of a known release.\rIts ship table cannot be found, and no "
        "changes\rcan be saved to it.",
        rt::kMbOk, kVersionTitle);
  }

  data.ship.current_ship = 0;
  DisplayShip(runtime);
  runtime.SetColourEntry(16, 1);
  runtime.SetColourEntry(17, 15);
  runtime.SetColourEntry(9, 2);
  runtime.SetColourEntry(10, 15);
}

void SelectShip(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  CommitShip(runtime);
  data.ship.current_ship = runtime.GetProperty(kShipForm, kLbShips, NumberProperty::SelectedIndex);
  DisplayShip(runtime);
  ShowFirstSlot(runtime);
}

void LbShipsClick(rt::Runtime& runtime) {
  SelectShip(runtime);
}

void LbShipsGotFocus(rt::Runtime& runtime) {
  runtime.SetProperty(kShipForm, kLbShips, NumberProperty::SelectedIndex,
                      Data(runtime).ship.current_ship);
}

// Writes the table back, in place, unless another program has changed the file since it was
// loaded or saved and the user would rather keep that. A failure is told in a message box and
// loses nothing: the table and the boxes stay as they are, to be saved again once the cause is
// mended.
void WriteTable(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  std::optional<ship::ShipTable> expected = data.on_disk;
  try {
    for (;;) {
      const ship::SaveResult result =
          ship::SaveOverlay(data.files, data.overlay_path, *data.ship.release, data.ship.table,
                            expected, data.save_options);
      if (result.saved) break;
      const int answer = runtime.MessageBox(
          "FLIGHT.OVL was changed by another program\rsince it was loaded.\r\rSave your changes "
          "over it?",
          rt::kMbYesNo + rt::kMbDefaultButton2, kSaveTitle);
      if (answer != rt::kAnswerYes) return;
      expected = result.on_disk;
    }
    data.on_disk = data.ship.table;
  } catch (const ship::SaveFailure& failure) {
    if (!failure.FileUnchanged()) data.on_disk.reset();
    std::string message = failure.what();
    message += failure.FileUnchanged() ? "\rFLIGHT.OVL was not changed."
                                       : "\rFLIGHT.OVL may be partly written.";
    runtime.MessageBox(message + "\rYour changes are kept: you can save again.", rt::kMbOk,
                       kSaveTitle);
  }
}

void FileSaveClick(rt::Runtime& runtime) {
  CommitShip(runtime);
  const int answer = runtime.MessageBox("About to save changes!\r     Are you sure?    ",
                                        rt::kMbYesNo + rt::kMbDefaultButton2, kSaveTitle);
  if (answer != rt::kAnswerYes) return;
  if (!Data(runtime).ship.release) {
    runtime.MessageBox("FLIGHT.OVL is not a file of a known release.\rNothing was saved.",
                       rt::kMbOk, kSaveTitle);
    return;
  }
  WriteTable(runtime);
}

}  // namespace

void AskExit(rt::Runtime& runtime) {
  // 324: Yes and No, No the default; the 64 does nothing.
  if (runtime.MessageBox("      Are you sure?      ", 324, "  Exit Tolvek Editor...  ") ==
      rt::kAnswerYes)
    runtime.EndProgram();
}

namespace {

void FileAboutClick(rt::Runtime& runtime) {
  runtime.MessageBox(
      "   Tolvek Ship Editor  \r"
      "         v 1.0         \r\r"
      " By the Tolvek Ship Editor project \r\r"
      "   Send comments to:   \r"
      " the project's issue tracker ",
      rt::kMbOk, "About...");
}

template <int place>
constexpr rt::EventBinding FocusBinding() {
  return {place, rt::Event::GotFocus, &SelectTextOnFocus<kShipForm, place>};
}

constexpr rt::EventBinding kShipBindings[] = {
    {0, rt::Event::Load, &ShipLoad},
    {kLbShips, rt::Event::Click, &LbShipsClick},
    {kLbShips, rt::Event::DoubleClick, &SelectShip},
    {kLbShips, rt::Event::GotFocus, &LbShipsGotFocus},
    FocusBinding<Place("tbShortName")>(),
    FocusBinding<Place("tbLongName")>(),
    FocusBinding<Place("tbEnginePower")>(),
    FocusBinding<Place("tbFwdShield")>(),
    FocusBinding<Place("tbHull")>(),
    FocusBinding<Place("tbRearShield")>(),
    FocusBinding<Place("tbSpeed")>(),
    FocusBinding<Place("tbCPFileName")>(),
    {Place("cbWeapons"), rt::Event::Click, &OpenWeapons},
    {Place("FileSave"), rt::Event::Click, &FileSaveClick},
    {Place("FileExit"), rt::Event::Click, &AskExit},
    {Place("FileAbout"), rt::Event::Click, &FileAboutClick},
};

}  // namespace

constexpr rt::FormDesign kShipForm = {
    .form = {.name = "Ship",
             .module = "SHIP",
             .caption = "Tolvek Ship Editor",
             .outer = {9, 4, 64, 15},
             .control_box = true,
             .fg = 0,
             .bg = 7,
             .initially_visible = true},
    .controls = kShipControls,
    .bindings = kShipBindings,
};
static_assert(rt::ImplementsEverySwitch(kShipForm));

}  // namespace editor
