// one-write-frame: the floor that pty-bench holds the editor's start-up to, a program that does
// nothing but write one coloured 80x25 frame in a single write, then waits to be ended.

#include <unistd.h>

#include <cstdio>
#include <string>

int main() {
  constexpr int kColumns = 80;
  constexpr int kRows = 25;
  std::string frame = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
  char move[32];
  for (int row = 0; row < kRows; ++row) {
    std::snprintf(move, sizeof move, "\x1b[%dH\x1b[%d;44m", row + 1, 30 + row % 8);
    frame += move;
    frame += std::string(kColumns, row % 2 ? ' ' : '.');
  }
  frame += "\x1b[12;30H\x1b[97;41mTolvek bench floor  OK";
  if (write(STDOUT_FILENO, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
    return 1;
  pause();
  return 0;
}
