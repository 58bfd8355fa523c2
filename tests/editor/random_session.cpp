/*
 * Plays a user with random actions against the editor on a terminal in memory, and compares what
 * the editor shows, reports and writes with a model that is told the same actions. Each time the
 * editor waits for input, the session runs the next queued step; with none queued, it checks the
 * editor against the model and draws a new action. An action pushes its input and updates the
 * model at once, and queues whatever has to wait for the screen to change. After the last action
 * comes a save answered Yes. The first failure stops the session and is returned with the seed and
 * the steps so far; the same plan repeats the same draws.
 */
#include "tests/editor/random_session.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "runtime/terminal/input_ended.h"
#include "runtime/terminal/memory/memory_terminal.h"
#include "runtime/terminal/tty/terminal_profile.h"
#include "ship/format/ship_table.h"
#include "tests/editor/editor_model.h"
#include "tests/editor/mirrored_terminal.h"
#include "tests/support/form_geometry.h"
#include "tools/sample_overlay.h"
#include "tools/splitmix64.h"

namespace editor::testing {
namespace {

using Box = EditorModel::Box;

// The same sessions on every machine.
class Dice {
 public:
  // The order of the draws is part of a session: one draw more or less in a method shifts every
  // later one, and a seed then stands for another session.
  explicit Dice(std::uint64_t seed) : random_(seed) {}
  std::uint64_t Next() { return random_.Next(); }
  // Gives 0 to n - 1, so Below(17) picks one of the ships 0 to 16. The remainder is taken unsigned
  // and cannot be negative. n must be above zero, or this divides by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    // The result refers into the caller's array, which has to outlive its use.
    return items[Below(static_cast<int>(N))];
  }

 private:
  tools::SplitMix64 random_;
};

// The position here is the release index that the model's offset methods take, so the order must
// be the model's, and kReleaseNames must follow it.
constexpr ship::Release kReleases[EditorModel::kReleases] = {
    ship::Release::V1_0, ship::Release::V1_1, ship::Release::V1_1a};
constexpr const char* kReleaseNames[EditorModel::kReleases] = {"V1.0", "V1.1", "V1.1a"};

// The position is the box number given to the model. With two names swapped, the text typed into
// one box would be expected in another.
constexpr std::string_view kShipBoxNames[EditorModel::kShipBoxes] = {
    "tbShortName",  "tbLongName", "tbEnginePower", "tbFwdShield",
    "tbRearShield", "tbHull",     "tbSpeed",       "tbCPFileName"};
constexpr std::string_view kSlotBoxNames[EditorModel::kSlotBoxes] = {"tbXAxis", "tbYAxis",
                                                                     "tbZAxis", "tbProjCount"};

// Screen cells: the client areas of the two forms, the ship list and the menu bar.
struct Cell {
  int column;
  int row;
  // Neither constructor is explicit, so both a pair in braces and a CellPosition turn into a Cell
  // where one is expected.
  Cell(int c, int r) : column(c), row(r) {}
  Cell(rt::CellPosition at) : column(at.column), row(at.row) {}
};
const Cell kShipClient = tests::ClientOrigin(kShipForm);
const Cell kWeaponsClient = tests::ClientOrigin(kWeaponsForm);
const int kListColumn = tests::TextCell(kShipForm, "lbShips").column + 1;
const int kListFirstRow = tests::TextCell(kShipForm, "lbShips").row;
constexpr int kListRows = 6;
// The first cells of the list texts: they tell every ship apart and lie left of the Weapons form.
const int kListTextColumn = kListColumn;
constexpr int kListTextCells = 8;
const int kMenuBarRow = kShipClient.row - 1;
constexpr int kListPage = kListRows - 1;  // PageUp and PageDown keep one row in view

// Numbers as a user might type them, with the value each reads as.
struct TypedNumber {
  // The value is what the text reads as before any rounding or limit, so it may lie outside 16
  // bits, as 40000 does. What the field then holds is for the model to work out.
  std::string_view text;
  double value;
};
// Reading stops at the first character that does not fit, so "12abc" is 12 and "abc" is 0, but the
// space in "32 000" is skipped. "&H1F" is hexadecimal, 16 + 15 = 31, and "&HFFFF" is read as 16
// signed bits, -1. The halves 12.5 and 13.5 follow an even and an odd number, which tells rounding
// to even from rounding up.
constexpr TypedNumber kOddNumbers[] = {
    {"0", 0},           {"-5", -5},           {"32000", 32000},
    {"31999", 31999},   {"32767", 32767},     {"40000", 40000},
    {"-40000", -40000}, {"99999", 99999},     {"007", 7},
    {"+12", 12},        {"12.5", 12.5},       {"13.5", 13.5},
    {"0.4", 0.4},       {"31999.5", 31999.5}, {"254.5", 254.5},
    {"255.3", 255.3},   {"256", 256},         {"255", 255},
    {"1e3", 1000},      {"1E9", 1e9},         {"2d2", 200},
    {"&H1F", 31},       {"&HFFFF", -1},       {"&O17", 15},
    {"&h7fff", 32767},  {"abc", 0},           {"", 0},
    {"12abc", 12},      {"32 000", 32000},    {"-0", 0},
};

// Characters beyond ASCII typed into names, with the code page 437 byte each is stored as;
// one that code page 437 lacks is dropped.
struct TypedChar {
  std::string_view utf8;
  // Empty for a character that is not stored: RandomName then adds it to the typed text alone, and
  // the typed and the stored text differ.
  std::optional<char> byte;
};
const TypedChar kOddChars[] = {
    {"é", '\x82'}, {"ü", '\x81'}, {"░", '\xB0'}, {"½", '\xAB'}, {"€", std::nullopt},
};
// All ASCII, so each is one byte, the same in UTF-8 and in code page 437, and goes into the typed
// and the stored name alike.
constexpr std::string_view kNameChars = "ABCXYZabcxyz0189 -.'&/";

// Stored values and name bytes planted into the sample before the editor starts.
constexpr std::int16_t kOddValues[] = {0, -1, -250, -32768, 32767, 32000, 31999, 1, 255, 256, 300};
constexpr unsigned char kOddBytes[] = {0, 7, 8, 9, 10, 13, 27, 127, 155, 255, ' '};

// Printable ASCII as it is, any other byte as \xNN.
std::string Quoted(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : bytes) {
    // Unsigned, so that the shift below gives 0 to 15. A negative char would index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    // The quote and the backslash are written as numbers too, \x22 and \x5C, so a quoted text can
    // be read in one way only.
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
      quoted += c;
    } else {
      quoted += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
    }
  }
  return quoted + "\"";
}

// The middle cell of a control on the screen.
Cell Middle(const rt::FormDesign& form, std::string_view name, Cell client) {
  // The rectangle counts from the form's client area, so the client's origin is added. A control
  // at left 4 and 10 wide, in a client area that starts at column 1, gives column 1 + 4 + 5 = 10.
  const rt::Rect rect = form.At(rt::PlaceOf(form, name)).rect;
  return {client.column + rect.left + rect.width / 2, client.row + rect.top + rect.height / 2};
}

std::string Padded(std::string_view text, int width) {
  // Cuts a long text and fills a short one with spaces, so that the result can be compared with
  // the same number of screen cells.
  std::string padded(text.substr(0, static_cast<std::size_t>(width)));
  padded.resize(static_cast<std::size_t>(width), ' ');
  return padded;
}

// Samples come from a pool of seeds, each made once: making one takes longer than a session.
constexpr std::uint64_t kSampleSeeds = 16;

const std::string& Sample(std::optional<int> release, std::uint64_t seed) {
  static std::map<std::pair<int, std::uint64_t>, std::string> made;
  // The key -1 stands for no known release. Callers pass seeds from 0 to 15, so at most 4 * 16 =
  // 64 samples are kept. The returned reference stays good while others are added, since a
  // std::map does not move its elements.
  std::string& sample = made[{release.value_or(-1), seed}];
  // An empty entry is one that operator[] has just added, so the sample still has to be made.
  if (sample.empty())
    sample =
        tools::SampleOverlay(release ? std::optional(kReleases[*release]) : std::nullopt, seed);
  return sample;
}

void Put16(std::string& bytes, std::int64_t at, std::int16_t value) {
  // Through the unsigned type the bits of a negative value can be split: -250 is 0xFF06 and is
  // stored as 06 FF. Two bytes are overwritten, so the length does not change, and both must lie
  // within the file.
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[static_cast<std::size_t>(at)] = static_cast<char>(bits & 0xFF);
  bytes[static_cast<std::size_t>(at) + 1] = static_cast<char>(bits >> 8);
}

// What the Unix driver would send for the plan's kind of terminal; the renderer's defaults for
// none.
rt::TerminalProfile ProfileOf(const SessionPlan& plan) {
  // A plan that names no terminal does without a setup string for the emulated one.
  if (plan.term.empty()) return {};
  return rt::ProfileFor(plan.term, plan.utf8);
}

class RandomSession {
 public:
  RandomSession(const SessionPlan& plan, const tests::ScratchFolder& folder);
  SessionOutcome Run();

 private:
  void MakeSample();
  void Idle();
  // Steps run one at each wait for input, in the order queued. A step that queues another puts it
  // behind those already waiting.
  void Then(std::function<void()> step) { pending_.push_back(std::move(step)); }
  void Note(std::string step) { steps_.push_back(std::move(step)); }
  void Fail(const std::string& what) {
    // The first failure is kept, since later ones are often just its consequences.
    if (failure_.empty()) failure_ = what;
  }
  std::string Report() const;
  void Check();
  void CheckFile(bool answered_yes);

  void RandomAction();
  void PickByClick(bool double_click);
  void ClickAShip(bool double_click);
  void PickByKey();
  void PressListKey();
  void PickByOverview();
  void TypeIntoShipBox();
  void EditShipBox(int box);
  void TypeIntoSlotBox();
  void MoveByTab();
  void OpenWeapons();
  void StepSlots();
  void Save(bool final_save);
  void AnswerSave(bool final_save);
  void AboutOrExit();

  bool Active(const rt::FormDesign& form) { return editor_->runtime().ActiveForm() == &form; }
  bool Shown(const rt::FormDesign& form);
  bool Shows(std::string_view text) const;
  std::optional<Cell> Find(std::string_view text, int from_row = 0) const;
  // A button of the save box: Yes, or No to the right of it on the same row.
  std::optional<Cell> BoxButton(std::string_view caption) const;
  std::string CellText(int column, int row, int count) const;
  // Input that brings the form to the front (F6 when the other form is there) and gives the
  // control the focus. Pushed in one go with what follows it, and so planned from the form's
  // design rather than seen: a wrong plan shows as boxes that differ from the model.
  void Forward(const rt::FormDesign& form);
  void TabTo(const rt::FormDesign& form, std::string_view name);
  void FocusBox(const rt::FormDesign& form, std::string_view name, Cell client);
  bool Covered(const rt::FormDesign& form, Cell at);
  void TypeReplacing(std::string_view utf8);
  Box RandomNumber();
  std::pair<std::string, std::string> RandomName();  // as typed, and as stored

  SessionPlan plan_;
  const tests::ScratchFolder& folder_;
  Dice dice_;
  std::optional<int> release_;
  // The sample with its planted values, kept for the whole session: while nothing has been typed,
  // a save must reproduce it byte for byte.
  std::string original_;
  std::string saved_;  // what FLIGHT.OVL must hold now
  std::string sample_;
  // Made in the constructor's body, as it needs the bytes that MakeSample produces.
  std::optional<EditorModel> model_;
  // Declared before mirror_, which keeps a reference to it: it must be built earlier and destroyed
  // later.
  rt::MemoryTerminal term_;
  MirroredTerminal mirror_;
  // Optional because FLIGHT.OVL has to be written before the editor is made.
  std::optional<Editor> editor_;
  std::ostringstream report_;
  std::deque<std::function<void()>> pending_;
  std::vector<std::string> steps_;
  std::string failure_;
  int actions_left_ = 0;
  // Set when the last save begins, not when it is done. Idle still runs that save's queued steps
  // before it lets the session end.
  bool finished_ = false;
  // Set by the first edit of a box and not cleared again, even if the text typed is what the box
  // already held. It just turns off the check of CheckFile that needs an untouched table.
  bool typed_ = false;
  // Counts the saves answered Yes of a file of a known release, including those that change no
  // byte.
  int saves_ = 0;
  bool backup_made_ = false;  // by a save of this run
};

RandomSession::RandomSession(const SessionPlan& plan, const tests::ScratchFolder& folder)
    : plan_(plan),
      folder_(folder),
      dice_(plan.seed),
      mirror_(term_, ProfileOf(plan).render, ProfileOf(plan).setup) {
  // This comes first: it draws the release and fills original_, which the file, saved_ and the
  // model all start from.
  MakeSample();
  folder_.Write("FLIGHT.OVL", original_);
  // A first run on this file: the backup the last session's save made is of another file.
  std::filesystem::remove(folder_.PathOf("FLIGHT.OVL.orig"));
  saved_ = original_;
  backup_made_ = false;
  model_.emplace(original_, release_);
  // With check_screen the editor draws through the mirror, so that each screen also passes the
  // renderer. Input comes from term_ either way.
  if (plan_.check_screen)
    editor_.emplace(mirror_, folder_.PathOf("FLIGHT.OVL"));
  else
    editor_.emplace(term_, folder_.PathOf("FLIGHT.OVL"));
  // What the editor reports is collected here, and Run adds it to the failure when the exit code
  // is not the expected one.
  editor_->runtime().SetReportStream(report_);
  // The + 1 makes max_actions itself possible. With 0 the session goes straight to its last save.
  actions_left_ = dice_.Below(plan_.max_actions + 1);

  // Queued before the editor runs, so the boxes of start-up are closed before the first random
  // action is drawn.
  Then([this] {
    // Both directions fail: a known release without its version box, and an unknown one with it.
    if (Shows("Version Info...") != model_->known()) Fail("the version box is not the release's");
    term_.Key(rt::Key::Enter);
    Note("close the version box");
    if (model_->known()) {
      // The model starts when the last box of start-up closes, which is when the ship list can get
      // its first focus. For an unknown release that is one box later, in the step queued below.
      model_->Start();
      return;
    }
    Then([this] {
      if (!Shows("not a file of a known release")) Fail("no box says the release is unknown");
      term_.Key(rt::Key::Enter);
      Note("close the box of the unknown release");
      model_->Start();
    });
  });
}

// A sample of a random release, nine times in ten a known one, with odd values planted.
void RandomSession::MakeSample() {
  const int pick = dice_.Below(10);
  // Picks 0 to 8 give each of the three releases three chances in ten. Pick 9 leaves release_
  // empty.
  if (pick < 9) release_ = pick % EditorModel::kReleases;
  original_ = Sample(release_, plan_.seed % kSampleSeeds);
  sample_ = std::string("sample of ") + (release_ ? kReleaseNames[*release_] : "no known release");
  // Without a release the table has no known place, so there are no field offsets to plant at.
  if (!release_) return;
  // 0 to 11 values. A later one may land on the same field as an earlier one and replace it; the
  // report lists them in the order written.
  const int plants = dice_.Below(12);
  for (int i = 0; i < plants; ++i) {
    const int ship = dice_.Below(EditorModel::kShips);
    const std::string where = "; ship " + std::to_string(ship) + " ";
    switch (dice_.Below(3)) {
      case 0: {
        // 2 to 6, the boxes that hold numbers; 0, 1 and 7 are names.
        const int box = 2 + dice_.Below(5);
        const std::int16_t value = dice_.Pick(kOddValues);
        Put16(original_, EditorModel::ShipFieldOffset(*release_, ship, box), value);
        sample_ += where + std::string(kShipBoxNames[box]) + " " + std::to_string(value);
        break;
      }
      case 1: {
        const int slot = dice_.Below(EditorModel::kSlots);
        const int box = dice_.Below(EditorModel::kSlotBoxes);
        const std::int16_t value = dice_.Pick(kOddValues);
        Put16(original_, EditorModel::SlotFieldOffset(*release_, ship, slot, box), value);
        sample_ += where + "slot " + std::to_string(slot) + " " + std::string(kSlotBoxNames[box]) +
                   " " + std::to_string(value);
        break;
      }
      default: {
        constexpr int kNameBoxes[] = {0, 1, 7};
        const int box = dice_.Pick(kNameBoxes);
        // Any position in the field counts, also behind the end of the name, so leftover bytes
        // there are put to the test as well.
        const int at = dice_.Below(EditorModel::NameWidth(box));
        const auto byte =
            static_cast<char>(dice_.OneIn(2) ? dice_.Pick(kOddBytes) : dice_.Below(256));
        original_[static_cast<std::size_t>(EditorModel::ShipFieldOffset(*release_, ship, box) +
                                           at)] = byte;
        sample_ += where + std::string(kShipBoxNames[box]) + "[" + std::to_string(at) +
                   "] = " + Quoted(std::string_view(&byte, 1));
        break;
      }
    }
  }
}

SessionOutcome RandomSession::Run() {
  // The callback serves for one wait only, so Idle queues itself again each time it has done
  // something.
  term_.AtIdle([this] { Idle(); });
  try {
    const int code = editor_->Run();
    // A session has no step that ends the program, so the expected end is input that has run out.
    // Any other code means that the editor stopped by itself.
    if (code != rt::kRunInputEnded)
      Fail("the editor ended with exit code " + std::to_string(code) + report_.str());
  } catch (const std::exception& error) {
    // An exception becomes a failure like the others, so that the seed and the steps leading to it
    // are reported.
    Fail(std::string("the editor raised: ") + error.what());
  }
  // Shown only when nothing failed earlier, since Fail keeps the first message.
  if (!finished_) Fail("the session stopped before its last save");
  const auto& slots = editor_->data().ship.table.slots;
  // The table in memory has one slot per ship more than the form can reach: index 8 follows the
  // slots 0 to 7. It must still hold its default when the session ends.
  for (int ship = 0; ship < EditorModel::kShips; ++ship) {
    if (slots[ship][EditorModel::kSlots] != ship::WeaponSlot{})
      Fail("the ninth slot of ship " + std::to_string(ship) + " was written");
  }
  // An empty text means that the session passed.
  return {failure_.empty() ? "" : Report(), saves_};
}

std::string RandomSession::Report() const {
  std::string report = "seed " + std::to_string(plan_.seed) + (plan_.typing ? "" : " (no typing)") +
                       " - run it alone with TOLVEK_SESSION_SEED=" + std::to_string(plan_.seed) +
                       "\n" + sample_ + "\nsteps:\n";
  for (std::size_t i = 0; i < steps_.size(); ++i)
    report += "  " + std::to_string(i + 1) + ". " + steps_[i] + "\n";
  return report + "failed: " + failure_;
}

// Runs whenever the editor waits for input: the next step of the action under way, else a new
// action, else the last save; the session ends when this no longer queues itself.
void RandomSession::Idle() {
  // The screen is looked at before each step, also in the middle of an action, so a drawing error
  // is reported next to the input that caused it.
  if (plan_.check_screen) {
    if (const std::string mismatch = mirror_.Mismatch(); !mismatch.empty()) Fail(mismatch);
  }
  // Returning without queueing Idle again leaves the terminal without input, which ends the
  // editor's run.
  if (!failure_.empty()) return;
  if (!pending_.empty()) {
    // Taken out of the queue before it is called, because the step may itself add to the queue.
    const std::function<void()> step = std::move(pending_.front());
    pending_.pop_front();
    step();
  } else {
    // Checked between actions only. In the middle of one, such as with the save box open, the
    // model may be ahead of the editor or behind it.
    Check();
    if (!failure_.empty()) return;
    if (actions_left_ > 0) {
      --actions_left_;
      RandomAction();
    } else if (!finished_) {
      // Set before the save is started: once its steps are used up, the next wait comes here again
      // and takes the branch that ends the session.
      finished_ = true;
      Save(true);
    } else {
      return;
    }
  }
  term_.AtIdle([this] { Idle(); });
}

void RandomSession::Check() {
  // Asked before the boxes are compared. The model counts edits that are still in the boxes, so
  // typed text that is not yet committed must count in the editor too.
  if (editor_->HasUnsavedChanges() != model_->HasUnsavedChanges())
    Fail(model_->HasUnsavedChanges() ? "the editor knows of no unsaved changes"
                                     : "the editor reports unsaved changes where there are none");
  rt::Runtime& runtime = editor_->runtime();
  const int selected =
      runtime.GetPropertyByName(kShipForm, "lbShips", rt::NumberProperty::SelectedIndex);
  if (selected != model_->current_ship())
    Fail("the list selects ship " + std::to_string(selected) + ", expected " +
         std::to_string(model_->current_ship()));
  for (int box = 0; box < EditorModel::kShipBoxes; ++box) {
    const std::string text =
        runtime.GetPropertyByName(kShipForm, kShipBoxNames[box], rt::TextProperty::Text);
    // Texts are compared exactly, so a number shown with its leading space differs from the same
    // number as typed.
    if (text != model_->ShipBox(box).text)
      Fail(std::string(kShipBoxNames[box]) + " holds " + Quoted(text) + ", expected " +
           Quoted(model_->ShipBox(box).text));
  }
  if (Shown(kWeaponsForm) != model_->weapons_shown())
    Fail(model_->weapons_shown() ? "the Weapons form is not shown" : "the Weapons form is shown");
  // The label and the slot boxes are compared whether or not the form is shown, so what a hidden
  // form holds must follow the model too.
  const std::string label =
      runtime.GetPropertyByName(kWeaponsForm, "lblWeaponNum", rt::TextProperty::Caption);
  if (label != model_->SlotLabel())
    Fail("the slot label reads " + Quoted(label) + ", expected " + Quoted(model_->SlotLabel()));
  for (int box = 0; box < EditorModel::kSlotBoxes; ++box) {
    const std::string text =
        runtime.GetPropertyByName(kWeaponsForm, kSlotBoxNames[box], rt::TextProperty::Text);
    if (text != model_->SlotBox(box).text)
      Fail(std::string(kSlotBoxNames[box]) + " holds " + Quoted(text) + ", expected " +
           Quoted(model_->SlotBox(box).text));
  }
}

// The file against what it must hold; where they differ, the first byte and its place.
void RandomSession::CheckFile(bool answered_yes) {
  const std::string now = folder_.Read("FLIGHT.OVL");
  // A check that does not rest on the model: loading and saving without an edit must give back odd
  // numbers and name bytes just as they were.
  if (answered_yes && !typed_ && now != original_) Fail("nothing was typed, yet the file changed");
  if (now == saved_) return;
  // The lengths must agree before std::mismatch, which reads as many bytes from saved_ as the file
  // has.
  if (now.size() != saved_.size()) {
    Fail("FLIGHT.OVL holds " + std::to_string(now.size()) + " bytes, expected " +
         std::to_string(saved_.size()));
    return;
  }
  const auto [differs, _] = std::mismatch(now.begin(), now.end(), saved_.begin());
  if (differs != now.end()) {
    const auto offset = static_cast<std::int64_t>(differs - now.begin());
    std::string where = "offset " + std::to_string(offset);
    if (release_) {
      constexpr int kEntry = EditorModel::kEntrySize;
      // Turns the offset into a ship and a place in its entry: 500 bytes into the table is 500 /
      // 224 = ship 2, entry offset 500 - 448 = 52.
      const std::int64_t from_table = offset - EditorModel::TableBase(*release_);
      if (from_table >= 0 && from_table < EditorModel::kShips * kEntry)
        where += " (ship " + std::to_string(from_table / kEntry) + ", entry offset " +
                 std::to_string(from_table % kEntry) + ")";
    }
    Fail("FLIGHT.OVL differs at " + where + ": " + Quoted(std::string_view(&*differs, 1)) +
         ", expected " + Quoted(std::string_view(&saved_[static_cast<std::size_t>(offset)], 1)));
  }
}

void RandomSession::RandomAction() {
  // Rolls that do not apply fall through to a later branch. Without typing, 28 to 69 all move by
  // Tab; with the Weapons form hidden, 48 to 61 do so as well and 70 to 87 open the form. Saves
  // take 88 to 96, nine in a hundred.
  const int roll = dice_.Below(100);
  const bool weapons = model_->weapons_shown();
  if (roll < 14) {
    PickByClick(false);
  } else if (roll < 20) {
    PickByClick(true);
  } else if (roll < 24) {
    PickByKey();
  } else if (roll < 28) {
    PickByOverview();
  } else if (roll < 48 && plan_.typing) {
    TypeIntoShipBox();
  } else if (roll < 62 && plan_.typing && weapons) {
    TypeIntoSlotBox();
  } else if (roll < 70) {
    MoveByTab();
  } else if (roll < 76 || (roll < 88 && !weapons)) {
    OpenWeapons();
  } else if (roll < 88) {
    StepSlots();
  } else if (roll < 97) {
    Save(false);
  } else {
    AboutOrExit();
  }
}

void RandomSession::PickByClick(bool double_click) {
  // Two times in three the click goes to the rows as they stand. Otherwise the wheel turns first.
  if (!dice_.OneIn(3)) {
    ClickAShip(double_click);
    return;
  }
  // The wheel brings other ships into view.
  const bool down = dice_.OneIn(2);
  // The wheel scrolls the view and leaves the selection alone, so the model is not told. The click
  // waits for the next step, when the list has been drawn again.
  term_.Mouse(down ? rt::MouseAction::WheelDown : rt::MouseAction::WheelUp, kListColumn,
              kListFirstRow + 2);
  Note(down ? "wheel down over the list" : "wheel up over the list");
  Then([this, double_click] { ClickAShip(double_click); });
}

void RandomSession::ClickAShip(bool double_click) {
  // Which ships are in view is read from the screen, so the session need not keep track of how far
  // the list is scrolled.
  std::vector<std::pair<int, int>> in_view;  // ship, row
  for (int row = kListFirstRow; row < kListFirstRow + kListRows; ++row) {
    const std::string shown = CellText(kListTextColumn, row, kListTextCells);
    for (int ship = 0; ship < EditorModel::kShips; ++ship) {
      if (shown == Padded(ship::kShipListTexts[ship], kListTextCells))
        in_view.push_back({ship, row});
    }
  }
  // Also keeps Below from being called with 0 in the draw that follows.
  if (in_view.empty()) {
    Fail("the list shows no ship");
    return;
  }
  const auto [ship, row] =
      in_view[static_cast<std::size_t>(dice_.Below(static_cast<int>(in_view.size())))];
  // A single click on the ship already selected is no pick, so the model hears of it only when the
  // ship changes.
  const bool other = ship != model_->current_ship();
  if (double_click) {
    term_.DoubleClick(kListColumn, row);
    Note("double click ship " + std::to_string(ship));
    // The first click selects another ship; the second, on the selected one, picks it again.
    if (other) model_->PickShip(ship);
    model_->PickShip(ship);
  } else {
    term_.Click(kListColumn, row);
    Note("click ship " + std::to_string(ship));
    if (other) model_->PickShip(ship);
  }
}

void RandomSession::PickByKey() {
  // The order matters: the Tabs go to the form in front, and the list key to the control they
  // reach.
  Forward(kShipForm);
  TabTo(kShipForm, "lbShips");
  PressListKey();
}

void RandomSession::PressListKey() {
  constexpr int kLast = EditorModel::kShips - 1;
  const int now = model_->current_ship();
  // A key that leads nowhere, such as Up on ship 0, leaves next equal to now, and then the model
  // is not told of a pick.
  int next = now;
  struct ListKey {
    rt::Key key;
    const char* name;
  };
  constexpr ListKey kKeys[] = {{rt::Key::Up, "Up"},         {rt::Key::Down, "Down"},
                               {rt::Key::Home, "Home"},     {rt::Key::End, "End"},
                               {rt::Key::PageUp, "PageUp"}, {rt::Key::PageDown, "PageDown"},
                               {rt::Key::Char, "a letter"}};
  const ListKey& key = dice_.Pick(kKeys);
  switch (key.key) {
    case rt::Key::Up:
      next = std::max(now - 1, 0);
      break;
    case rt::Key::Down:
      next = std::min(now + 1, kLast);
      break;
    case rt::Key::Home:
      next = 0;
      break;
    case rt::Key::End:
      next = kLast;
      break;
    case rt::Key::PageUp:
      // A page is five ships, held at the ends: PageUp from ship 3 gives 0, and PageDown from 14
      // gives 16, not 19.
      next = std::max(now - kListPage, 0);
      break;
    case rt::Key::PageDown:
      next = std::min(now + kListPage, kLast);
      break;
    default: {
      // The next ship after the selected one whose name starts with the letter, round the list.
      constexpr char kLetters[] = "thszgcfadq";
      // sizeof counts the closing null character of the string, so one is taken off to draw from
      // the letters alone.
      const char letter = kLetters[dice_.Below(sizeof kLetters - 1)];
      // Starts behind the selected ship and wraps: from ship 16 the first one tried is (16 + 1) %
      // 17 = 0. The last step comes back to the selected ship, so if no other matches, the
      // selection stays.
      for (int step = 1; step <= EditorModel::kShips; ++step) {
        const int ship = (now + step) % EditorModel::kShips;
        const char first = ship::kShipListTexts[ship][0];
        // Setting bit 0x20 turns an ASCII capital into its small letter, so the case of the list
        // text does not matter.
        if ((first | 0x20) == letter) {
          next = ship;
          break;
        }
      }
      term_.Char(static_cast<char32_t>(letter));
      Note(std::string("key ") + letter + " in the list");
      if (next != now) model_->PickShip(next);
      return;
    }
  }
  term_.Key(key.key);
  Note(std::string("key ") + key.name + " in the list");
  if (next != now) model_->PickShip(next);
}

// F2, a move of the highlight, and Enter, a double click on a row, or Esc.
void RandomSession::PickByOverview() {
  constexpr int kLast = EditorModel::kShips - 1;
  // The overview's rows: ship i on row 2 + i, its list text from column 9 (column 5 once a save
  // has made a backup).
  constexpr int kFirstRow = 2;
  // Column 10 lies within the list text whether that starts at column 9 or at 5, so the click
  // works before and after a backup.
  constexpr int kTextColumn = 10;
  Forward(kShipForm);
  term_.Key(rt::Key::F2);
  const int now = model_->current_ship();
  int next = now;
  switch (dice_.Below(4)) {
    case 0: {
      const int steps = 1 + dice_.Below(4);
      const bool down = dice_.OneIn(2);
      for (int i = 0; i < steps; ++i) term_.Key(down ? rt::Key::Down : rt::Key::Up);
      // All the steps go one way, so holding the sum at the ends equals holding each step: from
      // ship 15, four Down end on 16.
      next = std::clamp(now + (down ? steps : -steps), 0, kLast);
      Note("F2, " + std::to_string(steps) + (down ? " Down" : " Up"));
      break;
    }
    case 1: {
      const bool end = dice_.OneIn(2);
      term_.Key(end ? rt::Key::End : rt::Key::Home);
      next = end ? kLast : 0;
      Note(end ? "F2, End" : "F2, Home");
      break;
    }
    case 2: {
      next = dice_.Below(EditorModel::kShips);
      Note("F2, then a double click on ship " + std::to_string(next));
      // A click has to hit a row that is on the screen, so it waits until the overview is drawn;
      // the keys of the other cases are pushed right behind F2. The double click also picks, so no
      // Enter follows.
      Then([this, next] {
        term_.DoubleClick(kTextColumn, kFirstRow + next);
        if (next != model_->current_ship()) model_->PickShip(next);
      });
      return;
    }
    default:
      Note("F2");
      break;
  }
  // Moving the highlight selects nothing by itself: after Esc the model keeps its ship, however
  // far the highlight went.
  if (dice_.OneIn(4)) {
    term_.Key(rt::Key::Esc);
    Note("Esc");
    return;
  }
  term_.Key(rt::Key::Enter);
  Note("Enter");
  if (next != now) model_->PickShip(next);
}

void RandomSession::TypeIntoShipBox() {
  const int box = dice_.Below(EditorModel::kShipBoxes);
  FocusBox(kShipForm, kShipBoxNames[box], kShipClient);
  EditShipBox(box);
}

void RandomSession::EditShipBox(int box) {
  typed_ = true;
  const std::string name(kShipBoxNames[box]);
  // A number box is replaced as a whole, because the value handed to the model is that of the
  // typed text alone.
  if (!EditorModel::IsNameBox(box)) {
    const Box typed = RandomNumber();
    TypeReplacing(typed.text);
    Note("type " + Quoted(typed.text) + " over " + name);
    model_->TypeIntoShipBox(box, typed);
    return;
  }
  const std::string now = model_->ShipBox(box).text;
  switch (dice_.Below(4)) {
    case 0: {
      // The terminal gets the UTF-8 text, the model the bytes that the box stores. Over "ABC", a
      // lone "€" leaves "ABC", while "€a" leaves "a".
      const auto [utf8, bytes] = RandomName();
      TypeReplacing(utf8);
      Note("type " + Quoted(utf8) + " over " + name);
      // A character the box cannot store is dropped as if never typed, and so replaces nothing.
      model_->TypeIntoShipBox(box, {bytes.empty() && !utf8.empty() ? now : bytes});
      break;
    }
    case 1: {
      const auto [utf8, bytes] = RandomName();
      // Focusing may have selected the whole text or left the caret where a click landed. End
      // clears the selection and puts the caret behind the last character, so typing appends.
      term_.Key(rt::Key::End);
      term_.Type(utf8);
      Note("type " + Quoted(utf8) + " at the end of " + name);
      model_->TypeIntoShipBox(box, {now + bytes});
      break;
    }
    case 2: {
      // From none up to the whole text. The box holds one byte per character, so each Backspace
      // takes one byte off the model's text.
      const int erased = dice_.Below(static_cast<int>(now.size()) + 1);
      term_.Key(rt::Key::End);
      for (int i = 0; i < erased; ++i) term_.Key(rt::Key::Backspace);
      Note("erase " + std::to_string(erased) + " at the end of " + name);
      model_->TypeIntoShipBox(box, {now.substr(0, now.size() - static_cast<std::size_t>(erased))});
      break;
    }
    default:
      TypeReplacing("");
      Note("clear " + name);
      model_->TypeIntoShipBox(box, {""});
      break;
  }
}

void RandomSession::TypeIntoSlotBox() {
  const int box = dice_.Below(EditorModel::kSlotBoxes);
  // Reached only while the model has the Weapons form shown, so there is a box to click or to
  // reach by Tab.
  FocusBox(kWeaponsForm, kSlotBoxNames[box], kWeaponsClient);
  typed_ = true;
  const Box typed = RandomNumber();
  TypeReplacing(typed.text);
  Note("type " + Quoted(typed.text) + " over " + std::string(kSlotBoxNames[box]));
  model_->TypeIntoSlotBox(box, typed);
}

void RandomSession::MoveByTab() {
  // The model is not told: moving the focus must change no box, no selection and no unsaved state,
  // and the next Check holds the editor to that.
  const int tabs = 1 + dice_.Below(3);
  for (int i = 0; i < tabs; ++i) {
    const bool back = dice_.OneIn(3);
    term_.Key(rt::Key::Tab, back ? rt::kShift : rt::kNoMods);
    Note(back ? "Shift+Tab" : "Tab");
  }
}

void RandomSession::OpenWeapons() {
  if (dice_.OneIn(2)) {
    // The button lies right of the Weapons form, never under it.
    const Cell at = Middle(kShipForm, "cbWeapons", kShipClient);
    term_.Click(at.column, at.row);
    Note("click Weapons");
    // Told even if the form is already shown, since the button can be used again while it is open.
    model_->OpenWeapons();
    return;
  }
  // Alt+W is an access key of the Ship form, so that form has to be in front to get it.
  Forward(kShipForm);
  term_.Char('w', rt::kAlt);
  Note("Alt+W");
  model_->OpenWeapons();
}

void RandomSession::StepSlots() {
  struct Button {
    const char* name;
    char key;
    int step;  // 0: Done
  };
  constexpr Button kButtons[] = {{"cbNext", 'n', 1}, {"cbPrev", 'p', -1}, {"cbDone", 'd', 0}};
  const Button button = dice_.Pick(kButtons);
  // The model's side is shared by the click and the access key, so both ways of using a button are
  // held to the same result.
  const auto act = [this, button] {
    if (button.step == 0) {
      model_->CloseWeapons();
    } else {
      model_->StepSlot(button.step);
    }
  };
  // A click is tried only while the Weapons form is in front, since the Ship form could otherwise
  // lie over the button.
  if (Active(kWeaponsForm) && dice_.OneIn(2)) {
    const Cell at = Middle(kWeaponsForm, button.name, kWeaponsClient);
    term_.Click(at.column, at.row);
    Note(std::string("click ") + button.name);
    act();
    return;
  }
  Forward(kWeaponsForm);
  term_.Char(static_cast<char32_t>(button.key), rt::kAlt);
  Note(std::string("Alt+") + button.key);
  act();
}

void RandomSession::Save(bool final_save) {
  if (dice_.OneIn(3)) {
    const std::optional<Cell> title = Find("File", kMenuBarRow);
    // Find goes on to the rows below the bar, so a "File" found further down must not be taken for
    // the menu's title.
    if (!title || title->row != kMenuBarRow) {
      Fail("no File menu on the menu bar");
      return;
    }
    term_.Click(title->column, title->row);
    Note("click File");
    Then([this, final_save] {
      const std::optional<Cell> item = Find("Save Changes");
      if (!item) {
        Fail("the File menu has no Save Changes");
        return;
      }
      term_.Click(item->column, item->row);
      Note("click Save Changes");
      // Committed when Save Changes is chosen, before its question is answered: after a No, the
      // edits stay in the editor's table and still count as unsaved.
      model_->CommitShip();
      Then([this, final_save] { AnswerSave(final_save); });
    });
    return;
  }
  Forward(kShipForm);
  term_.Char('f', rt::kAlt);
  // The menu's letter is pushed straight after Alt+F, without waiting for the menu to be drawn.
  term_.Char('s');
  Note("Alt+F S");
  model_->CommitShip();
  Then([this, final_save] { AnswerSave(final_save); });
}

void RandomSession::AnswerSave(bool final_save) {
  if (!Shows("About to save changes!")) {
    Fail("Save Changes asks nothing");
    return;
  }
  // Asks the same step again after an Esc, with one chance in six each time, so the box may get
  // several before its answer. The last save gets none.
  if (!final_save && dice_.OneIn(6)) {
    term_.Key(rt::Key::Esc);
    Note("Esc, which the box ignores");
    Then([this, final_save] { AnswerSave(final_save); });
    return;
  }
  // The last save is answered Yes, so each session that gets there ends with a full compare of the
  // file.
  const bool yes = final_save || dice_.OneIn(2);
  switch (dice_.Below(3)) {
    case 0:
      term_.Char(yes ? 'y' : 'n');
      Note(yes ? "answer Y" : "answer N");
      break;
    case 1: {
      const std::optional<Cell> at = BoxButton(yes ? "Yes" : "No");
      if (!at) {
        Fail("the box has no button to click");
        return;
      }
      term_.Click(at->column, at->row);
      Note(yes ? "click Yes" : "click No");
      break;
    }
    default:
      if (yes) {
        term_.Char('Y');
        Note("answer Y (upper case)");
      } else {
        term_.Key(rt::Key::Enter);
        Note("Enter, for the default No");
      }
      break;
  }
  Then([this, yes] {
    if (Shows("About to save changes!")) Fail("the save box stays after its answer");
    if (yes && !model_->known()) {
      // For an unknown release saved_ stays as it is, so CheckFile below then requires a file
      // without any change.
      if (!Shows("Nothing was saved.")) Fail("no box says nothing was saved");
      term_.Key(rt::Key::Enter);
      Note("close the box");
    }
    if (yes && model_->known()) {
      const std::string now = model_->SavedFile();
      // The first save that changes the file makes the backup, and one note says where.
      const bool backup_due = !backup_made_ && now != saved_;
      const bool told = Shows("A backup of the file as it was is kept in FLIGHT.OVL.orig");
      if (told != backup_due)
        Fail(backup_due ? "no note says where the backup is" : "a note of a backup not made");
      if (told) {
        term_.Key(rt::Key::Enter);
        Note("close the note on the backup");
      }
      backup_made_ = backup_made_ || backup_due;
      saved_ = now;
      model_->Saved();
      ++saves_;
    }
    // Run after a No as well: saved_ has not moved then, and the file must not have either.
    CheckFile(yes);
  });
}

void RandomSession::AboutOrExit() {
  // Both access keys belong to the Ship form's menu bar. Neither box changes the model, and the
  // exit box's default answer keeps the session running.
  Forward(kShipForm);
  const bool about = dice_.OneIn(2);
  if (about) {
    term_.Char('a', rt::kAlt);
    Note("Alt+A");
  } else {
    term_.Char('f', rt::kAlt);
    term_.Char('x');
    Note("Alt+F X");
  }
  Then([this, about] {
    if (!Shows(about ? "About..." : "Exit Tolvek Editor...")) {
      Fail(about ? "no about box" : "no exit box");
      return;
    }
    term_.Key(rt::Key::Enter);  // OK, or the exit box's default No
    Note("Enter");
  });
}

bool RandomSession::Shown(const rt::FormDesign& form) {
  const auto shown = editor_->runtime().ShownForms();
  return std::find(shown.begin(), shown.end(), &form) != shown.end();
}

bool RandomSession::Shows(std::string_view text) const {
  return Find(text).has_value();
}

std::optional<Cell> RandomSession::Find(std::string_view text, int from_row) const {
  for (int row = from_row; row < rt::kScreenRows; ++row) {
    // One character per cell, so a position in the text is a column. A text that runs over two
    // rows is not found.
    const std::string cells = CellText(0, row, rt::kScreenColumns);
    if (const auto at = cells.find(text); at != std::string::npos)
      return Cell{static_cast<int>(at), row};
  }
  return std::nullopt;
}

std::optional<Cell> RandomSession::BoxButton(std::string_view caption) const {
  const std::optional<Cell> question = Find("Are you sure?");
  if (!question) return std::nullopt;
  // Searched from the question's row down, and No then from Yes to the right on that row, so the
  // same letters elsewhere on the screen are not taken for a button.
  const std::optional<Cell> yes = Find("Yes", question->row);
  if (!yes || caption == "Yes") return yes;
  const auto at = CellText(0, yes->row, rt::kScreenColumns).find(caption, yes->column);
  if (at == std::string::npos) return std::nullopt;
  return Cell{static_cast<int>(at), yes->row};
}

std::string RandomSession::CellText(int column, int row, int count) const {
  std::string text;
  for (int c = column; c < column + count; ++c) text += static_cast<char>(term_.At(c, row).glyph);
  return text;
}

void RandomSession::Forward(const rt::FormDesign& form) {
  // F6 switches between the two forms, so pressing it with the wanted form in front would leave
  // that form. Active tells the state now, not after keys already pushed, so this has to come
  // before other input that changes forms.
  if (Active(form)) return;
  term_.Key(rt::Key::F6);
  Note("F6");
}

// Controls that take the focus, in the order Tab visits them.
void RandomSession::TabTo(const rt::FormDesign& form, std::string_view name) {
  std::vector<int> order;
  for (int place = 1; place < form.PlaceCount(); ++place) {
    const rt::Kind kind = form.At(place).kind;
    if (kind == rt::Kind::TextBox || kind == rt::Kind::ListBox || kind == rt::Kind::CommandButton)
      order.push_back(place);
  }
  // A stable sort, so controls with the same tab_index keep the order of their places.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return form.At(a).tab_index < form.At(b).tab_index; });
  const auto n = static_cast<int>(order.size());
  const auto index = [&](int place) {
    return static_cast<int>(std::find(order.begin(), order.end(), place) - order.begin());
  };
  // A place that is not in the list gives n, which stands for no focus. Otherwise the distance
  // goes forward round the ring: with ten controls, from 8 to 2 is (2 - 8 + 10) % 10 = 4 Tabs, and
  // 0 if the control has the focus already. The + n keeps the remainder from being negative.
  const int from = index(editor_->runtime().FocusedPlace(form));
  // From no focus, the first Tab goes to the first control.
  const int tabs = from == n ? index(rt::PlaceOf(form, name)) + 1
                             : (index(rt::PlaceOf(form, name)) - from + n) % n;
  for (int i = 0; i < tabs; ++i) term_.Key(rt::Key::Tab);
  Note("Tab to " + std::string(name) + " (" + std::to_string(tabs) + ")");
}

// By a click at a random cell of the box where it is in view, else by Tab.
void RandomSession::FocusBox(const rt::FormDesign& form, std::string_view name, Cell client) {
  const rt::Rect rect = form.At(rt::PlaceOf(form, name)).rect;
  // Leaves out the first and last column of the box: a width of 10 gives offsets 1 to 8. The width
  // must be above 2, or the draw would divide by zero.
  const Cell at = {client.column + rect.left + 1 + dice_.Below(rect.width - 2),
                   client.row + rect.top + rect.height / 2};
  // A covered cell would send the click to the other form, so the box is then reached by keys.
  if (dice_.OneIn(3) || Covered(form, at)) {
    Forward(form);
    TabTo(form, name);
    return;
  }
  term_.Click(at.column, at.row);
  Note("click " + std::string(name));
}

bool RandomSession::Covered(const rt::FormDesign& form, Cell at) {
  const rt::FormDesign& other = &form == &kShipForm ? kWeaponsForm : kShipForm;
  // The form in front cannot be covered, and a form that is not shown covers nothing.
  if (Active(form) || !Shown(other)) return false;
  const rt::Rect outer = other.form.outer;
  return at.column >= outer.left && at.column < outer.left + outer.width && at.row >= outer.top &&
         at.row < outer.top + outer.height;
}

// Selects the whole text and types over it.
void RandomSession::TypeReplacing(std::string_view utf8) {
  // Home and then Shift+End select from the first character to the last, wherever the caret was.
  term_.Key(rt::Key::Home);
  term_.Key(rt::Key::End, rt::kShift);
  if (utf8.empty()) {
    // With nothing to type, no character would replace the selection, so Delete takes it away.
    term_.Key(rt::Key::Delete);
  } else {
    term_.Type(utf8);
  }
}

Box RandomSession::RandomNumber() {
  switch (dice_.Below(4)) {
    case 0: {
      // 1 to 31999, and in the next case the full 16-bit range, since 65535 - 32768 = 32767. The
      // other half of the draws comes from kOddNumbers.
      const int value = 1 + dice_.Below(31999);
      return {std::to_string(value), static_cast<double>(value)};
    }
    case 1: {
      const int value = dice_.Below(65536) - 32768;
      return {std::to_string(value), static_cast<double>(value)};
    }
    default: {
      const TypedNumber& typed = dice_.Pick(kOddNumbers);
      return {std::string(typed.text), typed.value};
    }
  }
}

std::pair<std::string, std::string> RandomSession::RandomName() {
  std::string utf8;
  std::string bytes;
  // Up to 30 characters are drawn. Both texts may come out empty, and the stored one may be
  // shorter than the typed one where a character has no byte. Neither is cut to the width of a
  // field here.
  const int length = dice_.Below(31);
  for (int i = 0; i < length; ++i) {
    if (dice_.OneIn(8)) {
      const TypedChar& odd = dice_.Pick(kOddChars);
      utf8 += odd.utf8;
      if (odd.byte) bytes += *odd.byte;
    } else {
      const char c =
          kNameChars[static_cast<std::size_t>(dice_.Below(static_cast<int>(kNameChars.size())))];
      utf8 += c;
      bytes += c;
    }
  }
  return {utf8, bytes};
}

}  // namespace

SessionOutcome RunRandomSession(const SessionPlan& plan, const tests::ScratchFolder& folder) {
  // The session is a temporary that lives until Run has returned. It overwrites FLIGHT.OVL in the
  // folder and removes the backup there, so sessions that share a folder have to run one after
  // another.
  return RandomSession(plan, folder).Run();
}

}  // namespace editor::testing
