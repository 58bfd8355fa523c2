#include "app/cut_save.h"

#include <algorithm>

#include "app/output.h"
#include "runtime/base/files.h"
#include "ship/session/overlay_recovery.h"

namespace app {

namespace {

ship::Recovery Recover(const std::string& path, bool roll_back) {
  rt::FileTable files;
  ship::Recovery recovery = ship::RecoverCutSave(files, path, roll_back);
  std::replace(recovery.message.begin(), recovery.message.end(), '\r', ' ');
  return recovery;
}

}  // namespace

bool RollBackCutSave(const std::string& path) {
  const ship::Recovery recovery = Recover(path, true);
  if (recovery.outcome == ship::CutSave::Left) {
    Complain(recovery.message + " Nothing was written.");
    return false;
  }
  if (!recovery.message.empty()) Complain(recovery.message);
  return true;
}

void TellCutSave(const std::string& path) {
  const ship::Recovery recovery = Recover(path, false);
  if (!recovery.message.empty()) Complain(recovery.message);
}

}  // namespace app
