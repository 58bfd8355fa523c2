/*
 * Runs the editor's binary in a pseudo-terminal on a generated sample and hands back a session
 * already standing at the Ship form. The constructor writes the file once and Start does not
 * restore it, so a later run sees what an earlier one saved.
 */
#include "tests/e2e/editor_in_pty.h"

#include <utility>

#include "tools/sample_overlay.h"

namespace e2e {

EditorInPty::EditorInPty(std::string binary, ship::flight_ovl::Release release, std::uint64_t seed)
    : binary_(std::move(binary)),
      release_(release),
      original_(tools::SampleOverlay(release, seed)) {
  folder_.Write("FLIGHT.OVL", original_);
}

harness::PtySession& EditorInPty::Start(bool job_control, std::vector<std::string> env,
                                        rt::ScreenSize size, std::vector<std::string> options) {
  // The old session ends before the new one begins, and references to it from an earlier Start are
  // no longer valid.
  session_.reset();
  std::vector<std::string> argv = {binary_};
  argv.insert(argv.end(), options.begin(), options.end());
  session_.emplace(harness::SpawnOptions{.argv = std::move(argv),
                                         .env = std::move(env),
                                         .working_directory = folder_.path(),
                                         .columns = size.columns,
                                         .rows = size.rows,
                                         .job_control = job_control});
  session_->WaitForText(ship::flight_ovl::MarkerOf(release_).found_text);
  session_->Send("\r");
  session_->WaitFor(
      [](const harness::VtScreen& screen) {
        // The title alone could show before the rest is drawn, so the lower frame is asked for as
        // well.
        return !screen.Contains("Version Info") &&
               screen.RowText(kShipTitleRow).find("Tolvek Ship Editor") != std::string::npos &&
               screen.RowText(kShipBottomRow).find("└────") != std::string::npos;
      },
      "the Ship form");
  return *session_;
}

}  // namespace e2e
