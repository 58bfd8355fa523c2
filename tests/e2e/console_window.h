#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/screen/geometry.h"

namespace e2e {

// What a program run to its end wrote, and how it ended.
struct Finished {
  int status = -1;  // the exit code; -1 when it was killed
  std::string out;
  std::string err;
};

// Runs a program (found on PATH) with no input and waits for it to end.
Finished RunToEnd(const std::vector<std::string>& argv);

// An X server of its own for the test, Xvfb on the first free display, which DISPLAY names while
// it lives; ended with it.
class XServer {
 public:
  // The server, once it takes connections; nothing when it cannot start, and why in why_not.
  static std::optional<XServer> Start(std::string& why_not);
  XServer(XServer&& other) noexcept;
  XServer& operator=(XServer&&) = delete;
  ~XServer();

 private:
  explicit XServer(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

// What the console shows, as the console itself tells it: its cells as text, and the caret.
struct ConsoleScreen {
  rt::ScreenSize size;
  std::optional<rt::CellPosition> caret;
  std::vector<std::vector<std::string>> cells;  // [row][column], each cell's glyph as UTF-8

  bool Contains(std::string_view text) const;
  // The first cell of the first place that shows `text`, from the top row down.
  std::optional<rt::CellPosition> Find(std::string_view text) const;
  std::string Text(rt::CellPosition at, int count) const;
  std::string Dump() const;
};

// A Windows program in Wine's own console window (wineconsole), on the display of an XServer,
// driven by the mouse and the keyboard through xdotool and read through console-screen.exe. The
// program's .exe is run from a copy of a name of its own, so that the reader and the end of a
// failed test find it and no other. Every wait polls until what it waits for holds.
class ConsoleWindow {
 public:
  struct Options {
    std::string wine;           // the Wine loader
    std::string program;        // the .exe
    std::string screen_reader;  // console-screen.exe
    std::string copy_folder;    // where the copy of the .exe goes
    std::vector<std::string> arguments;
  };
  explicit ConsoleWindow(Options options);
  ~ConsoleWindow();  // the program killed if it still runs
  ConsoleWindow(const ConsoleWindow&) = delete;
  ConsoleWindow& operator=(const ConsoleWindow&) = delete;

  // What the console shows now; throws when it cannot be read.
  ConsoleScreen Screen() const;
  // Waits until the screen satisfies `condition`, and returns that screen; throws naming `what`,
  // with the screen, when the deadline passes first.
  ConsoleScreen WaitFor(const std::function<bool(const ConsoleScreen&)>& condition,
                        std::string_view what) const;
  ConsoleScreen WaitForText(std::string_view text) const;

  // A click of the left button in the middle of a cell, worked out from the window's size in
  // pixels and the console's in cells.
  void Click(rt::CellPosition cell) const;
  // Keys by their X names, as xdotool takes them ("Home", "shift+End", "alt+f").
  void Keys(const std::vector<std::string>& keys) const;
  void Type(std::string_view text) const;

  // Waits until the program and its console window have ended; the exit code of Wine's loader.
  int WaitForExit();

 private:
  std::string Xdotool(const std::vector<std::string>& arguments) const;

  Options options_;
  std::string copy_name_;  // the .exe's copy, by its file name
  pid_t loader_ = -1;      // Wine's loader that runs wineconsole
  bool ended_ = false;
  std::string window_;  // the X window's id
  int cell_width_ = 0;  // in pixels
  int cell_height_ = 0;
};

}  // namespace e2e
