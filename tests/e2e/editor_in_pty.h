#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "runtime/screen/geometry.h"
#include "runtime/screen/screen.h"
#include "ship/format/flight_ovl.h"
#include "tests/harness/pty_session.h"
#include "tests/support/scratch_folder.h"

namespace e2e {

// Where the editor draws, on the 80x25 screen.
inline const int kShipTitleRow = editor::kShipForm.form.outer.top;
inline const int kShipBottomRow =  // the Ship form's lower frame
    editor::kShipForm.form.outer.top + editor::kShipForm.form.outer.height - 1;
inline const int kWeaponsTitleRow = editor::kWeaponsForm.form.outer.top;

// The editor's binary in a pty, on a sample FLIGHT.OVL in a scratch folder of its own.
class EditorInPty {
 public:
  EditorInPty(std::string binary, ship::flight_ovl::Release release, std::uint64_t seed);

  // Starts the editor (again, after it has ended) in a terminal of `size`, with `options` on its
  // command line, and answers the version box; returns once the Ship form is drawn whole.
  harness::PtySession& Start(bool job_control = false, std::vector<std::string> env = {},
                             rt::ScreenSize size = {rt::kScreenColumns, rt::kScreenRows},
                             std::vector<std::string> options = {});
  harness::PtySession& session() { return *session_; }

  const std::string& original() const { return original_; }
  std::string FileBytes() const { return folder_.Read("FLIGHT.OVL"); }
  const tests::ScratchFolder& folder() const { return folder_; }
  ship::flight_ovl::Release release() const { return release_; }
  std::int32_t TableBase() const { return ship::flight_ovl::MarkerOf(release_).table_base; }

 private:
  std::string binary_;
  ship::flight_ovl::Release release_;
  tests::ScratchFolder folder_;
  std::string original_;
  std::optional<harness::PtySession> session_;
};

}  // namespace e2e
