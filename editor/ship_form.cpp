#include "editor/ship_form.h"

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "editor/commit_rules.h"
#include "editor/design_rows.h"
#include "editor/editor_data.h"
#include "editor/unsaved_changes.h"
#include "editor/weapons_form.h"
#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "runtime/base/values.h"
#include "runtime/forms/forms_runtime.h"
#include "runtime/screen/colour_scheme.h"
#include "ship/overlay_file.h"
#include "ship/overlay_io.h"
#include "ship/overlay_save.h"
#include "ship/ship_table.h"

namespace editor {
namespace {

using enum rt::Kind;
using rt::NumberProperty;
using rt::TextProperty;
using ship::ShipField;

// The File menu's title, which its entries name as their parent.
constexpr int kFileMenu = 19;

// clang-format off
constexpr rt::ControlDesign kShipControls[] = {
    //      name             kind           caption        left top width height tab fg
    Control("lbShips",       ListBox,       "",               2,  0,   30,     8,  0, kBlack),
    Control("tbShortName",   TextBox,       "",              34,  1,   13,     3,  1, kBlack),
    Control("Label1",        Label,         " Short Name",   33,  0,   12,     1, 10, kRed),
    Control("Label2",        Label,         " Long Name",    33,  4,   11,     1, 11, kRed),
    Control("tbLongName",    TextBox,       "",              34,  5,   27,     3,  3, kBlack),
    Control("tbEnginePower", TextBox,       "",               2,  9,    9,     3,  4, kBlack),
    Control("Label3",        Label,         " Power",         2,  8,    7,     1, 12, kBlue),
    Control("Label4",        Label,         " FShld",        29,  8,    7,     1, 13, kGreen),
    Control("tbFwdShield",   TextBox,       "",              29,  9,    9,     3,  7, kBlack),
    Control("Label6",        Label,         " Hull",         11,  8,    6,     1, 14, kBlue),
    Control("Label5",        Label,         " RShld",        38,  8,    7,     1, 15, kGreen),
    Control("tbHull",        TextBox,       "",              11,  9,    9,     3,  5, kBlack),
    Control("tbRearShield",  TextBox,       "",              38,  9,    9,     3,  8, kBlack),
    Control("Label7",        Label,         " Speed",        20,  8,    7,     1, 16, kBlue),
    Control("tbSpeed",       TextBox,       "",              20,  9,    9,     3,  6, kBlack),
    Control("cbWeapons",     CommandButton, "&Weapons",      49,  9,   11,     3,  9, kButtonFg),
    Control("Label8",        Label,         " CP Filename",  48,  0,   13,     1, 17, kRed),
    Control("tbCPFileName",  TextBox,       "",              48,  1,   13,     3,  2, kBlack),
    //        name             kind           parent     caption
    MenuEntry("FileMenu",      MenuTitle,     0,         "&File"),
    MenuEntry("FileSave",      MenuItem,      kFileMenu, "&Save Changes"),
    MenuEntry("FileSaveAbort", MenuItem,      kFileMenu, "&Return to editor"),
    MenuEntry("Sep1",          MenuSeparator, kFileMenu, "-"),
    MenuEntry("FileExit",      MenuItem,      kFileMenu, "E&xit"),
    MenuEntry("FileAbout",     MenuTitle,     0,         "&About"),
};
// clang-format on

constexpr int Place(std::string_view name) {
  return rt::PlaceOf(kShipControls, name);
}

constexpr int kLbShips = Place("lbShips");
static_assert(Place("FileMenu") == kFileMenu, "menu entries name their title by its place");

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

// The type codes of the editor's message boxes. A box that only tells something has OK alone.
constexpr int kNoticeBox = rt::kMbOk;
// A box that asks before something that cannot be undone has No as its default, so that an
// Enter pressed on the way never writes the file or ends the program.
constexpr int kConfirmBox = rt::kMbYesNo + rt::kMbDefaultButton2;
// The exit box's type has always carried 64 besides, a bit the message box takes no account of;
// it stays so that the type is the one the editor has always shown this box with.
constexpr int kUnusedTypeBit = 64;
constexpr int kExitBox = kConfirmBox + kUnusedTypeBit;
static_assert(kExitBox == 324);

// The editor's colours, set over whatever scheme the runtime starts with: the active title bar
// bright white on blue, the menus bright white on green.
struct SchemeEntry {
  rt::Role role;
  int colour;
};
constexpr SchemeEntry kSchemeEntries[] = {
    {rt::Role::ActiveTitleBg, kBlue},
    {rt::Role::ActiveTitleFg, kBrightWhite},
    {rt::Role::MenuBg, kGreen},
    {rt::Role::MenuFg, kBrightWhite},
};

std::string BoxText(rt::Runtime& runtime, int place) {
  return runtime.GetProperty(kShipForm, place, TextProperty::Text);
}
void SetBoxText(rt::Runtime& runtime, int place, std::string_view text) {
  runtime.SetProperty(kShipForm, place, TextProperty::Text, text);
}

// Stores a box's text into its field by the commit rules; returns the text the box must hold
// afterwards, which differs where the rules change what was typed (a name cut to its field, a
// number out of range).
template <std::size_t N>
std::string CommitText(const std::string& text, rt::FixedText<N>& field) {
  const std::string kept = CapLength(text, N);
  rt::StoreFixedText(field, kept);
  return kept;
}

std::string CommitText(const std::string& text, std::int16_t& field) {
  const RangeCommit commit = CommitShipValue(text);
  field = commit.value;
  return commit.box_text;
}

// Stores the boxes the user has edited into the current ship's record. A box that still holds
// what the program last put into it leaves its field as it stands, so that a visit never
// changes a value nobody typed.
void CommitShip(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  ship::ShipRecord& record = data.ship.table.records[data.current_ship];
  for (int i = 0; i < kShipBoxCount; ++i) {
    const ShipBox& box = kShipBoxes[i];
    const std::string text = BoxText(runtime, box.place);
    if (text == data.shown_ship_texts[i]) continue;
    const std::string kept =
        ship::VisitField(record, box.field, [&](auto& member) { return CommitText(text, member); });
    if (kept != text) SetBoxText(runtime, box.place, kept);
    data.shown_ship_texts[i] = kept;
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
  const ship::ShipRecord& record = data.ship.table.records[data.current_ship];
  for (int i = 0; i < kShipBoxCount; ++i) {
    const ShipBox& box = kShipBoxes[i];
    data.shown_ship_texts[i] =
        ship::VisitField(record, box.field, [](const auto& member) { return FieldText(member); });
    SetBoxText(runtime, box.place, data.shown_ship_texts[i]);
  }
}

// The list holds the ships in the order of the table, so that an item's index is its ship.
void FillShipList(rt::Runtime& runtime) {
  for (int i = 0; i < ship::flight_ovl::kShips; ++i)
    runtime.AddListItem(kShipForm, kLbShips, ship::kShipListTexts[i], i);
}

// The version box: the release found, or an empty box when none is.
void TellRelease(rt::Runtime& runtime, const std::optional<ship::Release>& release) {
  std::string message;
  std::string_view title;
  if (release) {
    const auto& marker = ship::flight_ovl::MarkerOf(*release);
    message = std::string(marker.found_text) + std::string(kCr) + std::string(marker.edition_text);
    title = kVersionTitle;
  }
  runtime.MessageBox(message, kNoticeBox, title);
}

// The boxes of our own that follow the version box when the file cannot be saved to.
std::string NotFoundMessage(const std::string& path) {
  return path + " was not found,\rso an empty one was made. It holds no ship\rtable, and no " +
         "changes can be saved to it.";
}
std::string UnknownReleaseMessage(const std::string& path) {
  return path + " is not a file of a known release.\rIts ship table cannot be found, and no " +
         "changes\rcan be saved to it.";
}
std::string CutShortMessage(const std::string& path, int entries) {
  return path + " ends inside its ship table:\r" + ship::ShipsBeyondTheEnd(entries) +
         "\rand show blank. No changes can be saved to it.";
}

bool Missing(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() ==
         std::filesystem::file_type::not_found;
}

// Runs file work of the start-up. Its error is kept, for a line on its cause once the error
// report is written, and goes on to end the program.
template <class Work>
auto FileWork(EditorData& data, Work work) {
  try {
    return work();
  } catch (const rt::RuntimeError& error) {
    data.start_up_error = error.what();
    throw;
  }
}

// Detects the release of FLIGHT.OVL and reads its ship table. The table of a file whose release
// is unknown lies nowhere known: nothing is read, and the records stay blank. Returns what a box
// of our own must add after the version box, if anything.
std::string ReadOverlay(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  data.ship = {};
  const bool missing = Missing(data.overlay_path);
  const int number = FileWork(data, [&] {
    const int next = data.files.NextFileNumber();
    data.files.OpenBinary(data.overlay_path, next);
    data.ship.release = ship::DetectRelease(data.files, next);
    return next;
  });
  TellRelease(runtime, data.ship.release);
  const int entries = FileWork(data, [&] {
    int whole = 0;
    if (data.ship.release) {
      ship::LoadTable(data.files, number, *data.ship.release, data.ship.table);
      whole = ship::EntriesWithin(*data.ship.release, data.files.Size(number));
    }
    data.files.CloseAllFiles();
    return whole;
  });
  data.on_disk = data.ship.table;
  data.as_saved = data.ship.table;
  if (!data.ship.release) {
    return missing ? NotFoundMessage(data.overlay_path) : UnknownReleaseMessage(data.overlay_path);
  }
  if (entries < ship::flight_ovl::kShips) return CutShortMessage(data.overlay_path, entries);
  return "";
}

void SetColourScheme(rt::Runtime& runtime) {
  for (const SchemeEntry& entry : kSchemeEntries)
    runtime.SetColourEntry(static_cast<int>(entry.role), entry.colour);
}

void ShipLoad(rt::Runtime& runtime) {
  FillShipList(runtime);
  const std::string unsaveable = ReadOverlay(runtime);
  if (!unsaveable.empty()) runtime.MessageBox(unsaveable, kNoticeBox, kVersionTitle);
  Data(runtime).current_ship = 0;
  DisplayShip(runtime);
  SetColourScheme(runtime);
}

void SelectShip(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  CommitShip(runtime);
  // The Weapons form is about to show the new ship: what was typed there goes to the ship left.
  CommitShownSlot(runtime);
  data.current_ship = runtime.GetProperty(kShipForm, kLbShips, NumberProperty::SelectedIndex);
  DisplayShip(runtime);
  ShowFirstSlot(runtime);
}

void LbShipsClick(rt::Runtime& runtime) {
  SelectShip(runtime);
}

void LbShipsGotFocus(rt::Runtime& runtime) {
  runtime.SetProperty(kShipForm, kLbShips, NumberProperty::SelectedIndex,
                      Data(runtime).current_ship);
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
          data.overlay_path +
              " was changed by another program\rsince it was loaded.\r\rSave your changes over it?",
          kConfirmBox, kSaveTitle);
      if (answer != rt::kAnswerYes) return;
      expected = result.on_disk;
    }
    data.on_disk = data.ship.table;
    data.as_saved = data.ship.table;
  } catch (const ship::SaveFailure& failure) {
    if (!failure.FileUnchanged()) data.on_disk.reset();
    std::string message = failure.what();
    message += "\r" + data.overlay_path +
               (failure.FileUnchanged() ? " was not changed." : " may be partly written.");
    runtime.MessageBox(message + "\rYour changes are kept: you can save again.", kNoticeBox,
                       kSaveTitle);
  }
}

void FileSaveClick(rt::Runtime& runtime) {
  CommitShip(runtime);
  const int answer =
      runtime.MessageBox("About to save changes!\r     Are you sure?    ", kConfirmBox, kSaveTitle);
  if (answer != rt::kAnswerYes) return;
  if (!Data(runtime).ship.release) {
    runtime.MessageBox(
        Data(runtime).overlay_path + " is not a file of a known release.\rNothing was saved.",
        kNoticeBox, kSaveTitle);
    return;
  }
  WriteTable(runtime);
}

void FileAboutClick(rt::Runtime& runtime) {
  runtime.MessageBox(kAboutMessage, kNoticeBox, kAboutTitle);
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
             .fg = kBlack,
             .bg = kBackground,
             .initially_visible = true},
    .controls = kShipControls,
    .bindings = kShipBindings,
};
static_assert(rt::ImplementsEverySwitch(kShipForm));

ship::ShipRecord CommittedShip(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  ship::ShipRecord record = data.ship.table.records[data.current_ship];
  if (!runtime.IsLoaded(kShipForm)) return record;
  for (int i = 0; i < kShipBoxCount; ++i) {
    const ShipBox& box = kShipBoxes[i];
    const std::string text = BoxText(runtime, box.place);
    if (text == data.shown_ship_texts[i]) continue;
    ship::VisitField(record, box.field, [&](auto& member) { CommitText(text, member); });
  }
  return record;
}

void AskExit(rt::Runtime& runtime) {
  std::string message = "      Are you sure?      ";
  if (HasUnsavedChanges(runtime)) message = "Your edits are not saved.\r" + message;
  if (runtime.MessageBox(message, kExitBox, "  Exit Tolvek Editor...  ") == rt::kAnswerYes)
    runtime.EndProgram();
}

}  // namespace editor
