// --apply run again and again beside the editor while its user saves: every change that
// --apply reported written is still in the file at the end, beside every save of the editor's.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "editor/ship_form.h"
#include "ship/format/flight_ovl.h"
#include "tests/e2e/editor_in_pty.h"
#include "tests/harness/pty_session.h"
#include "tests/support/backup_note.h"
#include "tests/support/form_geometry.h"

namespace {

using tests::kBackupNote;

namespace fo = ship::flight_ovl;
using harness::PtySession;
using harness::VtScreen;

// The applies go on until the editor has saved this many times, and at most this many run.
constexpr int kSaves = 25;
constexpr int kApplies = 3000;

bool Shows(const VtScreen& screen, std::string_view text) {
  for (int row = 0; row < screen.Rows(); ++row)
    if (screen.RowText(row).find(text) != std::string::npos) return true;
  return false;
}

std::int16_t ValueAt(const std::string& bytes, std::int64_t offset) {
  const auto at = static_cast<std::size_t>(offset);
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                   static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

TEST(ApplyWhileSavingE2eTest, NoChangeThatApplyWroteIsLostToTheEditorsSaves) {
  e2e::EditorInPty ed(TOLVEK_EDITOR, fo::Release::V1_0, 5);
  PtySession& s = ed.Start();
  const std::string path = ed.folder().PathOf("FLIGHT.OVL");

  // Each apply sets the speed of one of ships 1 to 16, a value of its own, and logs whether it
  // wrote; the last written of each ship must stand at the end. An apply that a save of the
  // editor's made refuse (the file changed while it was read) is tried again, a few times. A
  // shell runs them, in a process of its own.
  ed.folder().Write(
      "applies.sh",
      "i=0; while [ $i -lt " + std::to_string(kApplies) +
          " ] && [ ! -e stop ]; do\n"
          "  ship=$((1 + i % 16)); speed=$((2000 + i))\n"
          "  printf 'Ship,Speed\\n%d,%d\\n' $ship $speed > patch.csv\n"
          "  tries=0\n"
          "  while [ $tries -lt 20 ]; do\n"
          "    if \"$1\" --apply patch.csv FLIGHT.OVL 2>/dev/null | grep -q '^1 field of'; then\n"
          "      echo $ship $speed >> written.log; break\n"
          "    fi\n"
          "    tries=$((tries + 1))\n"
          "  done\n"
          "  i=$((i + 1))\n"
          "done\n");
  const pid_t applies = fork();
  ASSERT_GE(applies, 0);
  if (applies == 0) {
    if (::chdir(ed.folder().path().c_str()) == 0)
      ::execl("/bin/sh", "sh", "applies.sh", TOLVEK_EDITOR, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto applying = [&] { return ::waitpid(applies, nullptr, WNOHANG) == 0; };

  // Meanwhile the editor's user types ship 0's hull and saves, kSaves times, saying Yes to
  // every merge; the focus goes back to the list before each save, so that no key meant for a
  // box that has gone can reach a text box.
  int hull = 1000;
  int saves = 0;
  while (saves < kSaves && applying()) {
    ++hull;
    for (int i = 0; i < 5; ++i) s.SendKey(rt::Key::Tab);  // the list to Hull
    s.Send(std::to_string(hull));
    for (int i = 0; i < 5; ++i) s.SendKey({.key = rt::Key::Tab, .shift = true});
    s.SendAlt('f');
    s.Send("s");
    s.WaitForText("About to save changes!");
    s.Send("y");
    // Yes saves, or the file changed again and the merge is asked once more. Asked again, the box
    // can look just as before (all 16 ships changed already, the first three lines the same), and
    // then nothing is drawn: so the answer is read from the screen once the editor is quiet, and
    // a Yes sent twice at worst reaches the list, where no ship begins with Y.
    for (;;) {
      s.WaitForQuiet(100);
      const VtScreen& screen = s.Screen();
      if (Shows(screen, kBackupNote)) {
        // The save that made the backup, where no apply had made it first, says where it is.
        s.SendKey(rt::Key::Enter);
        s.WaitFor([](const VtScreen& shown) { return !Shows(shown, kBackupNote); },
                  "the note on the backup closed");
        break;
      }
      if (Shows(screen, "Save?")) {
        ASSERT_FALSE(Shows(screen, "changed there and here")) << "no field is both's";
        s.Send("y");
        continue;
      }
      if (!Shows(screen, "Save Changes...") && !Shows(screen, "About to save changes!")) break;
    }
    ++saves;
  }
  ed.folder().Write("stop", "");
  ::waitpid(applies, nullptr, 0);
  s.SendAlt('f');
  s.Send("x");
  s.WaitForText("Are you sure?");
  s.Send("y");
  s.WaitForExit();

  std::array<std::int16_t, fo::kShips> last_written{};
  int written = 0;
  std::istringstream log(ed.folder().Read("written.log"));
  for (int ship = 0, speed = 0; log >> ship >> speed; ++written)
    last_written.at(static_cast<std::size_t>(ship)) = static_cast<std::int16_t>(speed);
  const std::string bytes = ed.FileBytes();
  const std::int32_t base = ed.TableBase();
  EXPECT_GT(written, 0) << "some applies wrote";
  for (int ship = 1; ship < fo::kShips; ++ship) {
    if (last_written[static_cast<std::size_t>(ship)] == 0) continue;
    EXPECT_EQ(ValueAt(bytes, fo::FieldOffset(base, ship, ship::ShipField::Speed)),
              last_written[static_cast<std::size_t>(ship)])
        << "ship " << ship;
  }
  EXPECT_EQ(ValueAt(bytes, fo::FieldOffset(base, 0, ship::ShipField::Hull)), hull);
}

}  // namespace
