/*
 * Runs forms whose event procedures throw runtime errors and checks how the run ends. Design and
 * binding tables attach the throwing procedures to clicks and to a form's load; the run tests
 * script the in-memory terminal, run a form and compare the exit code, the captured report and the
 * terminal's counters. The report stream has to be redirected before the run starts. The last test
 * calls the address function directly.
 */
#include "runtime/forms/error_report.h"

#include <gmock/gmock.h>

#include <regex>
#include <sstream>
#include <string>

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

// The whole text matches the ECMAScript regular expression; GoogleTest's own regular
// expressions are not the same on every platform.
MATCHER_P(MatchesRegex, pattern, "matches " + ::testing::PrintToString(pattern)) {
  return std::regex_match(std::string(arg), std::regex(pattern));
}

void FailToLoad(Runtime&) {
  throw RuntimeError("Path/File access error");
}
void DiskFull(Runtime&) {
  throw RuntimeError("Disk full");
}
void HandleItself(Runtime& runtime);
void ReachOther(Runtime& runtime);

constexpr ControlDesign kOtherControls[] = {
    {"lbList", Kind::ListBox, 0, "", {1, 0, 10, 5}, 0},
};
// DiskFull is bound to the click of place 1 here and in kBindings, so the two reports differ in
// the module name while the offset stays 0012.
constexpr EventBinding kOtherBindings[] = {{1, Event::Click, &DiskFull}};
constexpr FormDesign kOther{
    {"Other", "WEAPONS", "Other", {40, 0, 30, 8}}, kOtherControls, kOtherBindings};

constexpr ControlDesign kControls[] = {
    {"cbSave", Kind::CommandButton, 0, "&Save", {1, 0, 10, 3}, 0},
    {"cbTry", Kind::CommandButton, 0, "&Try", {12, 0, 10, 3}, 1},
    {"cbOther", Kind::CommandButton, 0, "&Other", {23, 0, 10, 3}, 2},
};
constexpr EventBinding kBindings[] = {
    {1, Event::Click, &DiskFull},
    {2, Event::Click, &HandleItself},
    {3, Event::Click, &ReachOther},
};
constexpr FormDesign kForm{{"Ship", "SHIP", "Ship", {0, 0, 36, 8}}, kControls, kBindings};

constexpr EventBinding kFailingLoad[] = {{0, Event::Load, &FailToLoad}};
// The module name has twelve characters, of which the report keeps eight. Place 0 in the binding
// is the form itself, so no control is needed.
constexpr FormDesign kLongModule{{"Long", "OVERLONGNAME", "Long", {0, 0, 36, 8}}, {}, kFailingLoad};

void HandleItself(Runtime& runtime) {
  try {
    DiskFull(runtime);
  } catch (const RuntimeError& error) {
    runtime.ProgramData<Journal>().events.push_back(error.what());
  }
}

// The error arises in the other form's click procedure, run by a set from this one.
void ReachOther(Runtime& runtime) {
  // The item has to be there first so that index 0 selects something. The set then raises the
  // click, and the exception leaves DiskFull and passes through this procedure uncaught.
  runtime.AddListItem(kOther, 1, "one", 0);
  runtime.SetProperty(kOther, 1, NumberProperty::SelectedIndex, 0);
}

class ErrorReportTest : public RuntimeTest {
 protected:
  ErrorReportTest() { runtime.SetReportStream(out); }
  std::ostringstream out;
};

TEST_F(ErrorReportTest, AnUnhandledErrorEndsTheRunWithTheReportAndExitCode255) {
  terminal.Char('s', kAlt);
  terminal.Key(Key::Tab);  // never reached
  EXPECT_EQ(runtime.Run(kForm), 255);
  // The name is padded to eight columns and one space follows: five blanks after SHIP, two after
  // WEAPONS. The segment is matched by its shape alone, the offset exactly.
  EXPECT_THAT(out.str(),
              MatchesRegex("\nDisk full in module SHIP     at address [0-9A-F]{4}:0012\n"));
  EXPECT_EQ(terminal.restores(), 1);
  EXPECT_EQ(terminal.key_waits(), 0);
  EXPECT_TRUE(terminal.has_input());
}

TEST_F(ErrorReportTest, NamesTheModuleWhoseProcedureRaisedIt) {
  terminal.Char('o', kAlt);
  EXPECT_EQ(runtime.Run(kForm), 255);
  EXPECT_THAT(out.str(),
              MatchesRegex("\nDisk full in module WEAPONS  at address [0-9A-F]{4}:0012\n"));
}

TEST_F(ErrorReportTest, AnErrorInTheStartFormsLoadProcedureIsReportedAndTheNameCutTo8) {
  EXPECT_EQ(runtime.Run(kLongModule), 255);
  EXPECT_THAT(out.str(), MatchesRegex("\nPath/File access error in module OVERLONG at address "
                                      "[0-9A-F]{4}:000C\n"));
  EXPECT_EQ(terminal.presents(), 0);  // nothing of the form was ever shown
}

TEST_F(ErrorReportTest, AProcedureThatHandlesTheErrorGoesOn) {
  terminal.Char('t', kAlt);
  RunToEnd(kForm);
  EXPECT_EQ(events(), std::vector<std::string>{"Disk full"});
  EXPECT_EQ(out.str(), "");
}

TEST_F(ErrorReportTest, WaitsForAKeyWhenSomeoneIsAtTheTerminal) {
  terminal.set_interactive(true);
  terminal.Char('s', kAlt);
  terminal.Char('x');  // the key that returns to the system
  EXPECT_EQ(runtime.Run(kForm), 255);
  EXPECT_THAT(out.str(), MatchesRegex("\nDisk full in module SHIP     at address [0-9A-F]{4}:0012\n"
                                      "\nPress any key to return to system\n"));
  // The prompt used up the x, so the queue is empty, unlike in the first test, where no key was
  // awaited.
  EXPECT_EQ(terminal.key_waits(), 1);
  EXPECT_FALSE(terminal.has_input());
}

TEST(CodeAddressTest, IsStableForAProcedureAndTellsModulesApart) {
  const CodeAddress ship = AddressOf("SHIP", 1, 2);
  // Lower case and other numbers leave the segment as it was: it follows from the name, without
  // regard to case.
  EXPECT_EQ(ship.segment, AddressOf("ship", 16, 8).segment);
  EXPECT_NE(ship.segment, AddressOf("WEAPONS", 1, 2).segment);
  // Both offsets fit 16 times the second argument plus the third: 16 * 1 + 2 = 0x12 and 16 * 16 +
  // 8 = 0x108.
  EXPECT_EQ(ship.offset, 0x12);
  EXPECT_EQ(AddressOf("SHIP", 16, 8).offset, 0x108);
}

}  // namespace
}  // namespace rt::testing
