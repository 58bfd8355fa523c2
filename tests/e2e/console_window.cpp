/*
 * Drives a Windows console program under Wine on a virtual X display, for tests that click, type
 * and read the screen. XServer starts Xvfb and sets DISPLAY for this process, which the programs
 * started afterwards inherit, so it has to exist before a ConsoleWindow. ConsoleWindow starts the
 * program in a window, reads its cells through a separate reader program and sends input through
 * xdotool. Since the program answers in its own time, tests act and then poll with WaitFor until
 * the screen shows the result or the deadline passes.
 */
#include "tests/e2e/console_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough for Wine's first start on a loaded machine; a wait that passes returns at once.
constexpr auto kDeadline = std::chrono::seconds(60);
// Between two looks at what is awaited: each look starts a Windows program, which takes longer.
constexpr auto kRecheck = std::chrono::milliseconds(20);

// The child wrote through the same open file, so the shared position stands at the end of its
// output; without the rewind nothing would be read.
std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, got);
  return text;
}

// In a child: no input, output to `out` and `err` (or nowhere), then the program.
[[noreturn]] void Exec(std::vector<std::string> argv, int out, int err) {
  const int nothing = open("/dev/null", O_RDWR);
  dup2(nothing, 0);
  dup2(out >= 0 ? out : nothing, 1);
  dup2(err >= 0 ? err : nothing, 2);
  // execvp wants a list ended by a null pointer. The pointers lead into argv, which is this
  // function's own copy and lives until the program replaces the process.
  std::vector<char*> pointers;
  for (std::string& word : argv) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  execvp(pointers[0], pointers.data());
  // Descriptor 2 is already redirected, so the message lands in the caller's `err` file, where
  // RunToEnd picks it up.
  dprintf(2, "cannot run %s: %s\n", pointers[0], std::strerror(errno));
  // _exit skips the exit handlers and stdio buffers inherited from the test process, which would
  // otherwise run or be written twice. 127 is the shell's status for a command that cannot be run.
  _exit(127);
}

// A program ended by a signal has no exit code and gives -1.
int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits the text into code points: a byte of the form 10xxxxxx continues the cell before it, so
// the two bytes C3 A9 make one cell. The test for an empty list keeps back() valid if the text
// begins with such a byte.
std::vector<std::string> Cells(std::string_view utf8) {
  std::vector<std::string> cells;
  for (const char byte : utf8) {
    if ((static_cast<unsigned char>(byte) & 0xc0) != 0x80 || cells.empty()) cells.emplace_back();
    cells.back() += byte;
  }
  return cells;
}

}  // namespace

// Output goes to temporary files because a child that fills a pipe would block while this process
// waits for its end. Files take any amount and are read afterwards.
Finished RunToEnd(const std::vector<std::string>& argv) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (out == nullptr || err == nullptr) throw std::runtime_error("tmpfile failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) Exec(argv, fileno(out), fileno(err));
  int status = 0;
  // A signal can interrupt the wait, which is then taken up again.
  while (waitpid(child, &status, 0) < 0) {
  }
  Finished finished{ExitCode(status), ReadAll(out), ReadAll(err)};
  std::fclose(out);
  std::fclose(err);
  return finished;
}

std::optional<XServer> XServer::Start(std::string& why_not) {
  std::FILE* err = std::tmpfile();
  int ready[2];
  if (err == nullptr || pipe2(ready, O_CLOEXEC) != 0)
    throw std::runtime_error("tmpfile or pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Xvfb writes the number of the display it took to descriptor 3 once it takes connections;
    // its messages go to standard error first, which may have been descriptor 3.
    dup2(fileno(err), 2);
    dup2(ready[1], 3);
    // dup2 clears close-on-exec on the new descriptor, but does nothing if ready[1] already was 3.
    // Clearing the flag here covers that case, or Xvfb would start without its descriptor.
    fcntl(3, F_SETFD, 0);
    Exec({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, -1, 2);
  }
  // With this process's copy of the writing end closed, read reports the end of the pipe when Xvfb
  // exits, and the loop stops before the deadline.
  close(ready[1]);
  std::string display;
  const auto deadline = Clock::now() + kDeadline;
  while (display.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd readable{ready[0], POLLIN, 0};
    // The short timeout lets the loop look at the deadline even if Xvfb stays silent.
    if (poll(&readable, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t got = read(ready[0], buffer, sizeof buffer);
    if (got <= 0) break;
    display.append(buffer, static_cast<std::size_t>(got));
  }
  close(ready[0]);
  // The number counts as complete only with its line feed; without one, a display such as 12 could
  // be taken for 1. Xvfb is then killed and reaped, and its messages become the reason.
  if (display.find('\n') == std::string::npos) {
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string said = ReadAll(err);
    std::fclose(err);
    why_not = "Xvfb cannot start here" + (said.empty() ? std::string() : ": " + said);
    while (!why_not.empty() && why_not.back() == '\n') why_not.pop_back();
    return std::nullopt;
  }
  std::fclose(err);
  // Removes the line feed: "99\n" gives the display :99.
  display.pop_back();
  setenv("DISPLAY", (':' + display).c_str(), 1);
  return XServer(pid);
}

// The emptied object has pid_ -1, so its destructor neither stops the server nor unsets DISPLAY.
XServer::XServer(XServer&& other) noexcept : pid_(other.pid_) {
  other.pid_ = -1;
}

XServer::~XServer() {
  if (pid_ < 0) return;
  unsetenv("DISPLAY");
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool ConsoleScreen::Contains(std::string_view text) const {
  return Find(text).has_value();
}

// Compares cell by cell, so the column found is a screen column even after characters of several
// bytes. Rows are searched from the top and matches do not run over a row's end.
std::optional<rt::CellPosition> ConsoleScreen::Find(std::string_view text) const {
  const std::vector<std::string> wanted = Cells(text);
  for (int row = 0; row < static_cast<int>(cells.size()); ++row) {
    const std::vector<std::string>& line = cells[static_cast<std::size_t>(row)];
    for (std::size_t column = 0; column + wanted.size() <= line.size(); ++column)
      if (std::equal(wanted.begin(), wanted.end(), line.begin() + column))
        return rt::CellPosition{static_cast<int>(column), row};
  }
  return std::nullopt;
}

// Positions outside the row are left out, so the result can hold fewer than `count` cells, or
// none.
std::string ConsoleScreen::Text(rt::CellPosition at, int count) const {
  std::string text;
  if (at.row < 0 || at.row >= static_cast<int>(cells.size())) return text;
  const std::vector<std::string>& line = cells[static_cast<std::size_t>(at.row)];
  for (int column = at.column; column < at.column + count; ++column)
    if (column >= 0 && column < static_cast<int>(line.size()))
      text += line[static_cast<std::size_t>(column)];
  return text;
}

std::string ConsoleScreen::Dump() const {
  std::ostringstream dump;
  dump << size.columns << 'x' << size.rows << ", caret "
       << (caret ? std::to_string(caret->column) + ',' + std::to_string(caret->row) : "hidden")
       << '\n';
  for (std::size_t row = 0; row < cells.size(); ++row) {
    dump << (row < 10 ? " " : "") << row << " |";
    for (const std::string& cell : cells[row]) dump << cell;
    dump << "|\n";
  }
  return dump.str();
}

namespace {

// Waits until no Wine server runs for the prefix. The desktop that Wine's windows go to belongs to
// the server and takes its display from the program that made it: a server started by a program
// without one (Wine in a pty) puts no window on the display of this test.
void WaitForNoWineServer(const std::string& wine) {
  // Takes the server from beside the given wine: /opt/w/bin/wine leads to /opt/w/bin/wineserver,
  // while a bare name leaves the search to PATH.
  const std::size_t slash = wine.rfind('/');
  const std::string server =
      slash == std::string::npos ? "wineserver" : wine.substr(0, slash + 1) + "wineserver";
  const pid_t waiter = fork();
  if (waiter < 0) throw std::runtime_error("fork failed");
  if (waiter == 0) Exec({server, "-w"}, -1, -1);
  const auto deadline = Clock::now() + kDeadline;
  int status = 0;
  while (waitpid(waiter, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(waiter, SIGKILL);
      waitpid(waiter, &status, 0);
      throw std::runtime_error("the Wine server of WINEPREFIX stays in use by other programs");
    }
    std::this_thread::sleep_for(kRecheck);
  }
}

}  // namespace

// The process id in the copy's name tells this run's program from others. The same name serves to
// find the window, read the screen and end the program.
ConsoleWindow::ConsoleWindow(Options options) : options_(std::move(options)) {
  WaitForNoWineServer(options_.wine);
  copy_name_ = "tolvek-console-" + std::to_string(getpid()) + ".exe";
  const std::string copy = options_.copy_folder + '/' + copy_name_;
  std::filesystem::copy_file(options_.program, copy);
  std::vector<std::string> argv = {options_.wine, "wineconsole", copy};
  argv.insert(argv.end(), options_.arguments.begin(), options_.arguments.end());
  loader_ = fork();
  if (loader_ < 0) throw std::runtime_error("fork failed");
  if (loader_ == 0) {
    // Relative paths start at / from here on, so the paths in argv have to be absolute.
    if (chdir("/") != 0) _exit(127);
    Exec(argv, -1, -1);
  }
  const auto deadline = Clock::now() + kDeadline;
  while (window_.empty()) {
    const Finished search = RunToEnd({"xdotool", "search", "--name", copy_name_});
    // Takes the first window if several match. No match leaves the output empty, and the search is
    // repeated.
    window_ = search.out.substr(0, search.out.find('\n'));
    if (!window_.empty()) break;
    if (Clock::now() >= deadline) throw std::runtime_error("no console window of " + copy_name_);
    std::this_thread::sleep_for(kRecheck);
  }
  // The window can appear before its console is readable, so this waits for a first successful
  // Screen(); the cell sizes need its columns and rows.
  const ConsoleScreen screen = WaitFor([](const ConsoleScreen&) { return true; }, "the console");
  int width = 0;
  int height = 0;
  std::istringstream geometry(Xdotool({"getwindowgeometry", "--shell", window_}));
  for (std::string line; std::getline(geometry, line);) {
    if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
    if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
  }
  // The window holds the console's cells and at most a scroll bar beside and below them, each
  // narrower than a row or column of cells.
  cell_width_ = width / screen.size.columns;
  // Whole division drops a scroll bar's share: 657 pixels over 80 columns still give 8 a cell.
  cell_height_ = height / screen.size.rows;
  if (cell_width_ <= 0 || cell_height_ <= 0)
    throw std::runtime_error("a console window of " + std::to_string(width) + 'x' +
                             std::to_string(height) + " pixels");
}

// Ends the Windows program by its name, then reaps the loader. After WaitForExit the loader is
// already reaped and there is nothing to do.
ConsoleWindow::~ConsoleWindow() {
  if (ended_) return;
  RunToEnd({options_.wine, "taskkill", "/F", "/IM", copy_name_});
  int status = 0;
  waitpid(loader_, &status, 0);
}

ConsoleScreen ConsoleWindow::Screen() const {
  const Finished read = RunToEnd({options_.wine, options_.screen_reader, copy_name_});
  if (read.status != 0) throw std::runtime_error("console-screen: " + read.err);
  std::istringstream lines(read.out);
  ConsoleScreen screen;
  rt::CellPosition caret;
  // The reader's first line holds columns, rows and the caret's column and row; a negative caret
  // column means a hidden caret.
  lines >> screen.size.columns >> screen.size.rows >> caret.column >> caret.row;
  if (!lines || screen.size.columns <= 0 || screen.size.rows <= 0)
    throw std::runtime_error("console-screen wrote " + read.out);
  if (caret.column >= 0) screen.caret = caret;
  std::string line;
  // Takes the rest of that first line, which would otherwise become an empty first row and shift
  // the others down.
  std::getline(lines, line);
  while (std::getline(lines, line)) screen.cells.push_back(Cells(line));
  return screen;
}

ConsoleScreen ConsoleWindow::WaitFor(const std::function<bool(const ConsoleScreen&)>& condition,
                                     std::string_view what) const {
  // The deadline is checked after a look, so the condition is tried at least once even if that
  // look is slow. The last screen or error goes into the message.
  const auto deadline = Clock::now() + kDeadline;
  std::string last;
  while (true) {
    try {
      ConsoleScreen screen = Screen();
      if (condition(screen)) return screen;
      last = screen.Dump();
    } catch (const std::runtime_error& error) {
      last = error.what();  // not yet readable, as before the program has its console
    }
    if (Clock::now() >= deadline)
      throw std::runtime_error("Waited in vain for " + std::string(what) + "; last seen:\n" + last);
    std::this_thread::sleep_for(kRecheck);
  }
}

ConsoleScreen ConsoleWindow::WaitForText(std::string_view text) const {
  return WaitFor([text](const ConsoleScreen& screen) { return screen.Contains(text); },
                 '"' + std::string(text) + '"');
}

// Aims at the middle of the cell: with cells 8 pixels wide, column 3 is clicked at 3 * 8 + 4 = 28.
void ConsoleWindow::Click(rt::CellPosition cell) const {
  Xdotool({"mousemove", "--window", window_,
           std::to_string(cell.column * cell_width_ + cell_width_ / 2),
           std::to_string(cell.row * cell_height_ + cell_height_ / 2), "click", "1"});
}

// No window is named, so the keys go to the one that has the input focus.
void ConsoleWindow::Keys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments = {"key"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Xdotool(arguments);
}

void ConsoleWindow::Type(std::string_view text) const {
  Xdotool({"type", std::string(text)});
}

// Call it once, as it reaps the loader. If the deadline passes, ended_ stays false and the
// destructor still ends the program.
int ConsoleWindow::WaitForExit() {
  const auto deadline = Clock::now() + kDeadline;
  int status = 0;
  while (waitpid(loader_, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) throw std::runtime_error(copy_name_ + " did not end");
    std::this_thread::sleep_for(kRecheck);
  }
  // Set before the wait below, which can throw; the destructor must not wait again for a process
  // already reaped.
  ended_ = true;
  // The desktop ends with its server, while its display is still there.
  WaitForNoWineServer(options_.wine);
  return ExitCode(status);
}

// `arguments` must not be empty, since the error message names the first one.
std::string ConsoleWindow::Xdotool(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const Finished run = RunToEnd(argv);
  if (run.status != 0) throw std::runtime_error("xdotool " + arguments.front() + ": " + run.err);
  return run.out;
}

}  // namespace e2e
