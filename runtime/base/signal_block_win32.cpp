#include <windows.h>

#include <atomic>
#include <mutex>

#include "runtime/base/signal_block.h"

// The console's equivalents of the signals: Ctrl+C, Ctrl+Break, the console window closed,
// log-off and shut-down reach every control handler in turn, the last one set first. While a
// block lives, the handler set here holds each of them back until the block ends, then passes it
// on, so that the work under the block finishes first (the system waits some seconds for a
// handler before it ends a closing process).
namespace rt {
namespace {

std::atomic<int> blocks{0};
std::once_flag installed;

BOOL WINAPI HoldBack(DWORD) {
  while (blocks.load() > 0) Sleep(5);
  return FALSE;
}

}  // namespace

SignalBlock::SignalBlock() {
  std::call_once(installed, [] { SetConsoleCtrlHandler(HoldBack, TRUE); });
  ++blocks;
}

SignalBlock::~SignalBlock() {
  --blocks;
}

}  // namespace rt
