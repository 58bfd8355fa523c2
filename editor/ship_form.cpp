#include "editor/ship_form.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "editor/box_types.h"
#include "editor/commit_rules.h"
#include "editor/design_rows.h"
#include "editor/editor_data.h"
#include "editor/game_file.h"
#include "editor/undo_keys.h"
#include "editor/unsaved_changes.h"
#include "editor/weapons_form.h"
#include "runtime/base/values.h"
#include "runtime/forms/forms_runtime.h"
#include "runtime/screen/colour_scheme.h"
#include "ship/format/ship_table.h"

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

// Stores the boxes the user has edited into `record`, and tells `kept` of each the box it stored
// and the text the box keeps. A box that still holds what the program last put into it leaves
// its field as it stands, so that a visit never changes a value nobody typed.
template <class Kept>
void CommitEditedBoxes(rt::Runtime& runtime, ship::ShipRecord& record, Kept&& kept) {
  const EditorData& data = Data(runtime);
  for (int i = 0; i < kShipBoxCount; ++i) {
    const ShipBox& box = kShipBoxes[i];
    const std::string text = BoxText(runtime, box.place);
    if (text == data.shown_ship_texts[i]) continue;
    kept(i, text, ship::VisitField(record, box.field, [&](auto& member) {
           return CommitText(text, member);
         }));
  }
}

}  // namespace

// Stores the edited boxes into the current ship's record, and puts into each box what it keeps.
void CommitShip(rt::Runtime& runtime) {
  EditorData& data = Data(runtime);
  CommitEditedBoxes(runtime, data.ship.table.records[data.current_ship],
                    [&](int i, const std::string& text, const std::string& kept) {
                      if (kept != text) SetBoxText(runtime, kShipBoxes[i].place, kept);
                      data.shown_ship_texts[i] = kept;
                    });
}

namespace {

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
  RestartTyping(runtime, kShipForm);
}

// The boxes the user has not edited whose field differs from `before` show the current ship's
// record anew; an edited box keeps what was typed, and the others what they show.
void ShowChangedFields(rt::Runtime& runtime, const ship::ShipRecord& before) {
  EditorData& data = Data(runtime);
  const ship::ShipRecord& record = data.ship.table.records[data.current_ship];
  for (int i = 0; i < kShipBoxCount; ++i) {
    const ShipBox& box = kShipBoxes[i];
    const auto text_of = [&](const ship::ShipRecord& of) {
      return ship::VisitField(of, box.field, [](const auto& member) { return FieldText(member); });
    };
    const std::string shows = text_of(record);
    if (shows == text_of(before) || BoxText(runtime, box.place) != data.shown_ship_texts[i])
      continue;
    data.shown_ship_texts[i] = shows;
    SetBoxText(runtime, box.place, shows);
    NoteShownText(data, kShipForm, box.place, shows);
  }
}

// The list holds the ships in the order of the table, so that an item's index is its ship.
void FillShipList(rt::Runtime& runtime) {
  for (int i = 0; i < ship::flight_ovl::kShips; ++i)
    runtime.AddListItem(kShipForm, kLbShips, ship::kShipListTexts[i], i);
}

void SetColourScheme(rt::Runtime& runtime) {
  for (const SchemeEntry& entry : kSchemeEntries)
    runtime.SetColourEntry(static_cast<int>(entry.role), entry.colour);
}

void ShipLoad(rt::Runtime& runtime) {
  FillShipList(runtime);
  LoadGameFile(runtime);
  StartHistory(runtime);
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
  TakeChange(runtime);
}

void LbShipsClick(rt::Runtime& runtime) {
  SelectShip(runtime);
}

void LbShipsGotFocus(rt::Runtime& runtime) {
  runtime.SetProperty(kShipForm, kLbShips, NumberProperty::SelectedIndex,
                      Data(runtime).current_ship);
}

void FileSaveClick(rt::Runtime& runtime) {
  CommitShip(runtime);
  SaveChanges(runtime);
  TakeChange(runtime);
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
  if (runtime.IsLoaded(kShipForm))
    CommitEditedBoxes(runtime, record, [](int, const std::string&, const std::string&) {});
  return record;
}

void ShowShip(rt::Runtime& runtime, int ship) {
  if (runtime.GetProperty(kShipForm, kLbShips, NumberProperty::SelectedIndex) != ship) {
    runtime.SetProperty(kShipForm, kLbShips, NumberProperty::SelectedIndex, ship);
    return;
  }
  Data(runtime).current_ship = ship;
  DisplayShip(runtime);
}

std::optional<std::string> ShipBoxText(int place, const ship::ShipRecord& record) {
  for (const ShipBox& box : kShipBoxes) {
    if (box.place == place)
      return ship::VisitField(record, box.field,
                              [](const auto& member) { return FieldText(member); });
  }
  return std::nullopt;
}

void ShowHeldShip(rt::Runtime& runtime, const ship::ShipRecord& before) {
  if (runtime.IsLoaded(kShipForm)) ShowChangedFields(runtime, before);
}

void ReloadChanges(rt::Runtime& runtime) {
  // The merge sees every edit; the edits and what the reload takes are each a step to undo.
  CommitShip(runtime);
  CommitShownSlot(runtime);
  TakeChange(runtime);
  ReloadGameFile(runtime);
  TakeChange(runtime);
}

void AskExit(rt::Runtime& runtime) {
  std::string message = "      Are you sure?      ";
  if (HasUnsavedChanges(runtime)) message = "Your edits are not saved.\r" + message;
  if (runtime.MessageBox(message, kExitBox, "  Exit Tolvek Editor...  ") == rt::kAnswerYes)
    runtime.EndProgram();
}

}  // namespace editor
