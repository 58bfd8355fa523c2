// A soak of the editor built with the sanitizers: pseudo-random keys and mouse events in bursts
// through a pty, on a sample file, for SOAK_SECONDS (60 when CI=true, else 10). After each burst
// the screen must answer Ctrl+L; an exit through the exit box starts the editor again; any other
// end, and any sanitizer report, fails the run. At the end a save, and a whole-file compare
// against the rules of what an edit may change. SOAK_SEED repeats a run's choices (their timing
// still varies).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "editor/design_rows.h"
#include "editor/ship_form.h"
#include "runtime/terminal/input_event.h"
#include "ship/format/flight_ovl.h"
#include "tests/e2e/editor_in_pty.h"
#include "tests/e2e/screen_snapshot.h"
#include "tests/harness/key_bytes.h"
#include "tests/harness/pty_session.h"
#include "tests/support/backup_note.h"
#include "tests/support/form_geometry.h"

namespace {

using tests::kBackupNote;

namespace fo = ship::flight_ovl;
using harness::PtySession;
using harness::VtScreen;
using rt::Key;
using Random = std::mt19937_64;

constexpr int kCiSeconds = 60;
constexpr int kLocalSeconds = 10;
constexpr int kMaxBurst = 40;
// How long the screen stays still before the end of the run reads it; well beyond the editor's
// Esc delay, so that a lone Esc has been taken as a key.
constexpr int kSettleMs = 100;

int Between(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}
bool OneIn(Random& random, int n) {
  return Between(random, 1, n) == 1;
}
template <class T, std::size_t N>
const T& Pick(Random& random, const T (&items)[N]) {
  return items[Between(random, 0, static_cast<int>(N) - 1)];
}

// What a person may type: mostly what the boxes take, and some that no code page 437 byte has.
constexpr std::string_view kTypedGroups[] = {
    "0123456789",
    "0123456789.-+ ",
    "abcdefghijklmnopqrstuvwxyz",
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
};
constexpr std::string_view kOtherCharacters[] = {"é", "ü", "½", "─", "█", "π", "€", "ą", "中", "😀"};
constexpr Key kNamedKeys[] = {
    Key::Tab,      Key::Tab,   Key::Enter, Key::Esc,  Key::Backspace, Key::Delete, Key::Insert,
    Key::Left,     Key::Right, Key::Up,    Key::Down, Key::Home,      Key::End,    Key::PageUp,
    Key::PageDown, Key::F1,    Key::F5,    Key::F6,   Key::F6,        Key::F10,    Key::F12,
};
// The Ctrl letters that are keys to the editor. Not Ctrl+L, the run's own question to the editor
// after each burst, nor the line discipline's signal keys Ctrl+C and Ctrl+Z: keys of a burst that
// come after the exit box's Yes reach the terminal the editor has given back, where they would
// be signals.
constexpr std::string_view kCtrlLetters = "abdefghijkmnopqrstuvwxy";
// The access keys of both forms and their menus first, then any letter.
constexpr std::string_view kAltLetters = "fawnpdsrx abcdefghijklmnopqrstuvwxyz";

std::string TypedCharacter(Random& random) {
  const std::string_view group = Pick(random, kTypedGroups);
  return std::string(1, group[Between(random, 0, static_cast<int>(group.size()) - 1)]);
}
std::string OtherCharacter(Random& random) {
  return std::string(Pick(random, kOtherCharacters));
}
std::string NamedKey(Random& random) {
  return harness::KeyBytes(rt::KeyEvent{
      .key = Pick(random, kNamedKeys), .shift = OneIn(random, 3), .ctrl = OneIn(random, 12)});
}
std::string CtrlKey(Random& random) {
  return harness::CtrlBytes(kCtrlLetters[Between(random, 0, int(kCtrlLetters.size()) - 1)]);
}
std::string AltKey(Random& random) {
  return harness::AltBytes(kAltLetters[Between(random, 0, int(kAltLetters.size()) - 1)]);
}

// Mostly on the forms, sometimes anywhere.
rt::MouseEvent MouseAt(Random& random, rt::MouseAction action) {
  const bool anywhere = OneIn(random, 5);
  return {.action = action,
          .button = OneIn(random, 8) ? Between(random, 1, 2) : 0,
          .column = anywhere ? Between(random, 0, 79) : Between(random, 9, 72),
          .row = anywhere ? Between(random, 0, 24) : Between(random, 4, 19),
          .shift = OneIn(random, 20)};
}
std::string Click(Random& random) {
  rt::MouseEvent press = MouseAt(random, rt::MouseAction::Press);
  rt::MouseEvent release = press;
  release.action = rt::MouseAction::Release;
  return harness::MouseBytes(press) + harness::MouseBytes(release);
}
std::string DoubleClick(Random& random) {
  const std::string click = Click(random);
  return click + click;
}
std::string Drag(Random& random) {
  rt::MouseEvent at = MouseAt(random, rt::MouseAction::Press);
  std::string bytes = harness::MouseBytes(at);
  at.action = rt::MouseAction::Drag;
  for (int step = Between(random, 1, 6); step > 0; --step) {
    at.column = std::clamp(at.column + Between(random, -3, 3), 0, 79);
    at.row = std::clamp(at.row + Between(random, -2, 2), 0, 24);
    bytes += harness::MouseBytes(at);
  }
  at.action = rt::MouseAction::Release;
  return bytes + harness::MouseBytes(at);
}
std::string Wheel(Random& random) {
  return harness::MouseBytes(
      MouseAt(random, OneIn(random, 2) ? rt::MouseAction::WheelUp : rt::MouseAction::WheelDown));
}
// A complete control sequence of random parameters: some a key, most nothing the editor knows,
// which it must drop whole. Never the brackets of a paste, whose start holds back every key but
// characters until its end comes; an empty one ending in M is the legacy mouse report, which
// takes the three bytes after it, so they come with it.
std::string StraySequence(Random& random) {
  constexpr int kPasteStart = 200;
  constexpr int kPasteEnd = 201;
  std::string parameters;
  char final;
  do {
    parameters.clear();
    for (int i = Between(random, 0, 6); i > 0; --i)
      parameters += "0123456789;?<"[Between(random, 0, 12)];
    final = "ABCDEFGHJKMPQRSXZcmnqtuz~"[Between(random, 0, 24)];
  } while (final == '~' && (std::atoi(parameters.c_str()) == kPasteStart ||
                            std::atoi(parameters.c_str()) == kPasteEnd));
  std::string bytes = "\x1b[" + parameters + final;
  if (final == 'M' && parameters.empty())
    for (int i = 0; i < 3; ++i) bytes += static_cast<char>(Between(random, 32, 126));
  return bytes;
}

struct EventKind {
  int weight;
  std::string (*make)(Random&);
};
constexpr EventKind kEventKinds[] = {
    {30, &TypedCharacter}, {3, &OtherCharacter}, {25, &NamedKey},   {10, &AltKey},
    {3, &CtrlKey},         {18, &Click},         {3, &DoubleClick}, {4, &Drag},
    {3, &Wheel},           {2, &StraySequence},
};

std::string RandomEvent(Random& random) {
  int total = 0;
  for (const EventKind& kind : kEventKinds) total += kind.weight;
  int pick = Between(random, 1, total);
  for (const EventKind& kind : kEventKinds) {
    if (pick <= kind.weight) return kind.make(random);
    pick -= kind.weight;
  }
  return "";
}

// What an edit may do to a field's bytes, by the commit rules.
enum class Rule {
  AnyBytes,   // names: whatever was typed, cut to the field
  ShipValue,  // the range rule: rounded from above 0 and below 32000 (0.4 gives 0), else 32000
  AnyValue,   // slot axes: any 16-bit value
  ProjectileCount,  // capped at 255
};

struct KnownField {
  std::int64_t offset;
  std::int64_t length;
  Rule rule;
  std::string name;
};

Rule RuleOf(fo::ShipField field) {
  switch (field) {
    case fo::ShipField::ShortName:
    case fo::ShipField::LongName:
    case fo::ShipField::CPFileName:
      return Rule::AnyBytes;
    default:
      return Rule::ShipValue;
  }
}

// Every field a save writes, in the file.
std::vector<KnownField> KnownFields(std::int32_t table_base) {
  std::vector<KnownField> fields;
  for (int ship = 0; ship < fo::kShips; ++ship) {
    const std::string entry = "ship " + std::to_string(ship) + " ";
    for (const auto& place : fo::kShipFields)
      fields.push_back({fo::FieldOffset(table_base, ship, place.field), place.span.length,
                        RuleOf(place.field), entry + std::string(place.name)});
    for (int slot = 0; slot < fo::kSlots; ++slot)
      for (const auto& place : fo::kSlotFields)
        fields.push_back(
            {fo::FieldOffset(table_base, ship, slot, place.field), place.span.length,
             place.field == fo::SlotField::ProjCount ? Rule::ProjectileCount : Rule::AnyValue,
             entry + "slot " + std::to_string(slot) + " " + std::string(place.name)});
  }
  return fields;
}

std::int16_t Int16At(const std::string& bytes, std::int64_t offset) {
  const auto low = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(offset)]);
  const auto high = static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(offset) + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

struct Comparison {
  std::string broken;  // the first rule broken, or empty
  int changed_fields = 0;
};

// The saved file against the one the run began with: every byte outside the known fields as it
// was, and each known field either as it was or holding what the commit rules can give.
Comparison CompareByRules(const std::string& before, const std::string& after,
                          std::int32_t table_base) {
  Comparison result;
  if (after.size() != before.size()) {
    result.broken =
        "size " + std::to_string(after.size()) + ", was " + std::to_string(before.size());
    return result;
  }
  std::vector<bool> known(before.size(), false);
  for (const KnownField& field : KnownFields(table_base)) {
    for (std::int64_t i = 0; i < field.length; ++i)
      known[static_cast<std::size_t>(field.offset + i)] = true;
    if (before.compare(static_cast<std::size_t>(field.offset), field.length, after,
                       static_cast<std::size_t>(field.offset), field.length) == 0)
      continue;
    ++result.changed_fields;
    const int value = field.length == 2 ? Int16At(after, field.offset) : 0;
    const bool allowed = field.rule == Rule::ShipValue         ? value >= 0 && value <= 32000
                         : field.rule == Rule::ProjectileCount ? value <= 255
                                                               : true;
    if (!allowed && result.broken.empty())
      result.broken = field.name + " (offset " + std::to_string(field.offset) + ") became " +
                      std::to_string(value);
  }
  for (std::size_t i = 0; i < before.size() && result.broken.empty(); ++i)
    if (!known[i] && before[i] != after[i])
      result.broken = "byte at offset " + std::to_string(i) + " outside the known fields changed";
  return result;
}

int SoakSeconds() {
  if (const char* seconds = std::getenv("SOAK_SECONDS")) return std::atoi(seconds);
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true" ? kCiSeconds : kLocalSeconds;
}

std::uint64_t SoakSeed() {
  if (const char* seed = std::getenv("SOAK_SEED")) return std::strtoull(seed, nullptr, 10);
  return std::random_device{}();
}

// The reports the sanitizers wrote, each file whole: they are short.
std::string SanitizerReports(const std::string& folder) {
  std::string reports;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("sanitizer.", 0) != 0) continue;
    std::ifstream file(entry.path());
    reports += entry.path().filename().string() + ":\n" +
               std::string(std::istreambuf_iterator<char>(file), {}) + "\n";
  }
  return reports;
}

// The Ship form is the active one: its title bar, which no other form covers, in the active
// colours that the editor sets.
bool ShipFormActive(const VtScreen& screen) {
  const rt::CellPosition title = tests::TitleBarCell(editor::kShipForm);
  return screen.At(title.column, title.row).bg == editor::kBlue;
}

// Brings the editor back from whatever the run left open to the Ship form, active, with no menu
// and no message box: the boxes of Yes and No get No, Esc closes menus and boxes of one button,
// and F6 goes from the Weapons form to the Ship form.
void BackToTheShipForm(PtySession& s) {
  constexpr int kAttempts = 30;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    s.WaitForQuiet(kSettleMs);
    if (s.Screen().Contains("Are you sure?")) {
      s.Send("n");
      continue;
    }
    const std::vector<std::string> before = e2e::Snapshot(s.Screen());
    s.SendKey(Key::Esc);
    s.WaitForQuiet(kSettleMs);
    if (e2e::Snapshot(s.Screen()) != before) continue;  // it closed something
    if (ShipFormActive(s.Screen())) return;
    s.SendKey(Key::F6);
  }
  FAIL() << "cannot get back to the Ship form: " << s.Dump();
}

TEST(EditorSoakTest, RandomKeysAndMouseNeitherCrashNorHangNorBreakTheFile) {
  const std::uint64_t seed = SoakSeed();
  const int seconds = SoakSeconds();
  std::cout << "Soak seed " << seed << " (SOAK_SEED=" << seed << " repeats its choices), "
            << seconds << " s" << std::endl;
  Random random(seed);
  const fo::Release release = fo::kMarkers[seed % std::size(fo::kMarkers)].release;
  e2e::EditorInPty editor(TOLVEK_EDITOR, release, seed);
  // The sanitizers' reports go to files of the scratch folder, apart from the screen.
  const std::string report_path = editor.folder().PathOf("sanitizer");
  const std::vector<std::string> env = {"ASAN_OPTIONS=log_path=" + report_path,
                                        "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + report_path};

  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  long events = 0;
  int bursts = 0;
  int starts = 1;
  PtySession* s = &editor.Start(false, env);
  while (std::chrono::steady_clock::now() < end) {
    try {
      std::string last;
      for (int i = Between(random, 1, kMaxBurst); i > 0 || last == "\x1b"; --i) {
        last = RandomEvent(random);
        s->Send(last);
        ++events;
      }
      ++bursts;
      // A burst never ends in a lone Esc, which would make Ctrl+L an Alt key.
      const std::size_t mark = s->Mark();
      s->Send(harness::CtrlBytes('l'));
      s->WaitFor(
          [&](const VtScreen&) {
            return s->OutputSince(mark).find("\x1b[2J") != std::string_view::npos;
          },
          "the screen drawn whole after Ctrl+L");
      // Only the end of the program gives the terminal back.
      const PtySession::LineModes modes = s->Modes();
      ASSERT_FALSE(modes.canonical || modes.echo || modes.signals)
          << "the editor runs with the terminal out of raw mode\n"
          << s->Dump();
    } catch (const harness::HarnessError& error) {
      // The editor ended, or does not answer: only an exit through the exit box is allowed.
      harness::ExitStatus status;
      try {
        status = s->WaitForExit();
      } catch (const harness::HarnessError&) {
        FAIL() << "the editor hangs after " << events << " events: " << error.what();
      }
      ASSERT_EQ(status.ShellStatus(), 0) << status.Describe() << " after " << events << " events\n"
                                         << SanitizerReports(editor.folder().path());
      s = &editor.Start(false, env);
      ++starts;
    }
  }
  const double duration =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  ASSERT_NO_FATAL_FAILURE(BackToTheShipForm(*s));
  s->SendAlt('f');
  s->Send("s");
  s->WaitForText("About to save changes!");
  s->Send("y");
  s->WaitFor([](const VtScreen& screen) { return !screen.Contains("About to save changes!"); },
             "the save done");
  s->WaitForQuiet(kSettleMs);
  EXPECT_FALSE(s->Screen().Contains("Your changes are kept")) << s->Dump();
  if (s->Screen().Contains(kBackupNote)) {
    s->SendKey(rt::Key::Enter);
    s->WaitFor([](const VtScreen& screen) { return !screen.Contains(kBackupNote); },
               "the note on the backup closed");
  }
  const Comparison comparison =
      CompareByRules(editor.original(), editor.FileBytes(), editor.TableBase());
  EXPECT_EQ(comparison.broken, "");

  s->SendAlt('f');
  s->Send("x");
  s->WaitForText("Are you sure?");
  s->Send("y");
  const harness::ExitStatus status = s->WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 0) << status.Describe();
  const std::string reports = SanitizerReports(editor.folder().path());
  EXPECT_EQ(reports, "");
  std::cout << "Soak: " << events << " events in " << bursts << " bursts over " << duration
            << " s, " << starts << " editor starts, " << comparison.changed_fields
            << " fields changed in the file, "
            << (reports.empty() ? "no sanitizer report" : "sanitizer reports") << std::endl;
}

}  // namespace
