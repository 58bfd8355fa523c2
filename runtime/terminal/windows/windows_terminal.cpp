/*
 * Drives a Windows console in one of two ways that Take chooses: VT sequences sent as text through
 * Write, or, under Wine or where the console refuses VT output, cells drawn through WriteCells and
 * PlaceCaret. Wait sleeps on the console's input and on a break event and queues what comes for
 * NextInput. The console's former state is process-wide, because the control, terminate and crash
 * handlers must reach it without an object, so one instance may live at a time. Those handlers and
 * the normal exits share RestoreConsole, which acts once for each taking.
 */
#include "runtime/terminal/windows/windows_terminal.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <utility>

#include "runtime/base/runtime_error.h"
#include "runtime/terminal/input_ended.h"
#include "runtime/terminal/vt/escape_sequences.h"
#include "runtime/terminal/windows/console_text.h"

namespace rt {
namespace {

// RecordOf copies the console's flag words unchanged, so the portable constants must equal those
// of windows.h; a difference stops the build here rather than mixing up keys or buttons.
static_assert(console::kRightAltPressed == RIGHT_ALT_PRESSED);
static_assert(console::kLeftAltPressed == LEFT_ALT_PRESSED);
static_assert(console::kRightCtrlPressed == RIGHT_CTRL_PRESSED);
static_assert(console::kLeftCtrlPressed == LEFT_CTRL_PRESSED);
static_assert(console::kShiftPressed == SHIFT_PRESSED);
static_assert(console::kNumLockOn == NUMLOCK_ON);
static_assert(console::kScrollLockOn == SCROLLLOCK_ON);
static_assert(console::kCapsLockOn == CAPSLOCK_ON);
static_assert(console::kEnhancedKey == ENHANCED_KEY);
static_assert(console::kLeftButton == FROM_LEFT_1ST_BUTTON_PRESSED);
static_assert(console::kRightButton == RIGHTMOST_BUTTON_PRESSED);
static_assert(console::kMiddleButton == FROM_LEFT_2ND_BUTTON_PRESSED);
static_assert(console::kMouseMoved == MOUSE_MOVED);
static_assert(console::kDoubleClick == DOUBLE_CLICK);
static_assert(console::kMouseWheeled == MOUSE_WHEELED);
static_assert(console::kMouseHWheeled == MOUSE_HWHEELED);

// Takes the console: the alternate screen, the caret hidden. The restore undoes it and every
// rendition the frames left.
constexpr std::array kSetup = {esc::kEnterAlternateScreen, esc::kHideCursor};
constexpr std::array kReset = {esc::kAttributesOff, esc::kShowCursor, esc::kLeaveAlternateScreen};

// VT processing makes the console act on escape sequences, and the last flag keeps a line feed
// from also returning the caret to the first column.
constexpr DWORD kOutputMode =
    ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
// No processed input, so Ctrl+C comes as a key (under Wine as the signal: see Take). The mouse
// comes to the program, with quick-edit off, or is left to the console's quick-edit for selecting
// text.
constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

// The one way back to the console as it was found, shared by every exit, the console's control
// handler thread among them.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE cells_buffer = INVALID_HANDLE_VALUE;  // made for drawing through cells, kept to the end
  // The modes and code pages are read in the constructor before Take changes them; RestoreConsole
  // puts back exactly these.
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  UINT input_code_page = 0;
  UINT output_code_page = 0;
};

std::atomic<bool> instance_alive{false};
// True from Take until the restore. Whoever clears it does the restoring, so two exits at once, on
// different threads, cannot both do it.
std::atomic<bool> armed{false};
// Tells RestoreConsole how to go back: by switching screen buffers when true, by the reset
// sequences when false.
std::atomic<bool> drawing_cells{false};
SavedConsole saved;
HANDLE break_event = nullptr;  // set by Ctrl+Break (and Ctrl+C) from the control handler
std::terminate_handler previous_terminate = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

// Escape sequences are ASCII, the same in every code page; nothing here allocates, as the restore
// after a crash must not.
void WriteAscii(std::string_view text) {
  // The console may take only part of the text, so the rest is offered again. A failure or a write
  // of nothing ends the loop quietly, since a restore has nobody to report to and must not hang.
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteConsoleA(saved.output, text.data(), static_cast<DWORD>(text.size()), &written,
                       nullptr) ||
        written == 0)
      return;
    text.remove_prefix(written);
  }
}

// Does nothing unless the console is taken, so any exit may call it, and more than once.
void RestoreConsole() {
  if (!armed.exchange(false)) return;
  // This comes before the output mode goes back, because the reset sequences work only while VT
  // processing is still on.
  if (drawing_cells)
    SetConsoleActiveScreenBuffer(saved.output);
  else
    for (const std::string_view sequence : kReset) WriteAscii(sequence);
  SetConsoleMode(saved.input, saved.input_mode);
  SetConsoleMode(saved.output, saved.output_mode);
  SetConsoleCP(saved.input_code_page);
  SetConsoleOutputCP(saved.output_code_page);
}

// Windows calls this on a thread of its own, so Ctrl+C touches no queue here: it only sets the
// event, and Wait turns that into a key on its caller's thread.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SetEvent(break_event);
      return TRUE;
    default:
      // The window closed, log-off, shut-down: the process ends when this returns.
      RestoreConsole();
      // FALSE passes the event on to the next handler, in the end the system's own, which ends the
      // process.
      return FALSE;
  }
}

// Restores first, so that whatever the earlier handler prints lands on the user's own screen. A
// terminate handler must not return, hence the abort should the earlier one do so.
void OnTerminate() {
  RestoreConsole();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

// Puts the console back, then leaves the crash to the filter that was there before, or to the
// system's usual handling if there was none.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  RestoreConsole();
  return previous_filter != nullptr ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void Fail(const std::string& what) {
  // Read before anything else here, as later calls may overwrite the thread's last error.
  const DWORD error = GetLastError();
  char* text = nullptr;
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // The text stays null when the system has no message for the code, and the bare number serves
  // instead. LocalFree accepts null.
  std::string description = text != nullptr ? text : "error " + std::to_string(error);
  LocalFree(text);
  while (!description.empty() &&
         (description.back() == '\n' || description.back() == '\r' || description.back() == '.'))
    description.pop_back();
  throw RuntimeError(what + ": " + description);
}

// Wine's consoles take VT sequences for text: in a terminal they pass them on cut into their own
// lines, in Wine's console window they show them (Wine 8 and 10 alike).
bool UnderWine() {
  // Every Windows process has ntdll loaded, and only Wine's exports this function.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Mouse positions come in cells of the whole buffer, so the window's origin is taken off: buffer
// row 120 with the window's top at 100 becomes row 20. Whatever is neither key nor mouse becomes a
// resize, so the caller must filter out other kinds first.
console::Record RecordOf(const INPUT_RECORD& record, int window_left, int window_top) {
  if (record.EventType == KEY_EVENT) {
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    return console::KeyRecord{.key_down = key.bKeyDown != FALSE,
                              .repeat_count = key.wRepeatCount,
                              .virtual_key = key.wVirtualKeyCode,
                              .unicode_char = static_cast<char16_t>(key.uChar.UnicodeChar),
                              .control_keys = key.dwControlKeyState};
  }
  if (record.EventType == MOUSE_EVENT) {
    const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
    return console::MouseRecord{.column = mouse.dwMousePosition.X - window_left,
                                .row = mouse.dwMousePosition.Y - window_top,
                                .buttons = mouse.dwButtonState,
                                .control_keys = mouse.dwControlKeyState,
                                .flags = mouse.dwEventFlags};
  }
  return console::ResizeRecord{};
}

}  // namespace

WindowsTerminal::WindowsTerminal(std::string program_title, DriverOptions options)
    : DriverCore(program_title, options), monochrome_(!DriverCore::options().colour) {
  // This throw stands outside the try: the catch below would otherwise clear the flag and undo the
  // handlers of the instance that is alive.
  if (instance_alive.exchange(true)) throw RuntimeError("The terminal is in use already");
  try {
    saved.input = GetStdHandle(STD_INPUT_HANDLE);
    saved.output = GetStdHandle(STD_OUTPUT_HANDLE);
    // GetConsoleMode fails on a handle that is no console, such as a file or a pipe, so redirected
    // input or output ends here.
    if (!GetConsoleMode(saved.input, &saved.input_mode) ||
        !GetConsoleMode(saved.output, &saved.output_mode))
      throw RuntimeError(program_title + " needs a terminal");
    saved.input_code_page = GetConsoleCP();
    saved.output_code_page = GetConsoleOutputCP();
    // An auto-reset event, unset at first: one wait that it satisfies also clears it, so a signal
    // yields one key. It is kept for later instances.
    if (break_event == nullptr) break_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (break_event == nullptr) Fail("Cannot make an event");
    UseRenderer(
        RenderOptions{.depth = monochrome_ ? ColourDepth::Monochrome : ColourDepth::Sixteen});
    // The handlers go in before TakeTerminal, so that a crash or a closed window from then on
    // finds the way back in place; until armed is set, they restore nothing.
    SetConsoleCtrlHandler(OnControl, TRUE);
    previous_terminate = std::set_terminate(OnTerminate);
    previous_filter = SetUnhandledExceptionFilter(OnCrash);
    TakeTerminal();
  } catch (...) {
    RestoreConsole();
    SetConsoleCtrlHandler(OnControl, FALSE);
    if (previous_terminate != nullptr) std::set_terminate(previous_terminate);
    SetUnhandledExceptionFilter(previous_filter);
    instance_alive = false;
    throw;
  }
}

// The flag is cleared last, so no new instance can save handlers of this one as the previous ones.
WindowsTerminal::~WindowsTerminal() {
  Restore();
  SetConsoleCtrlHandler(OnControl, FALSE);
  std::set_terminate(previous_terminate);
  SetUnhandledExceptionFilter(previous_filter);
  instance_alive = false;
}

void WindowsTerminal::Take() {
  // Under Wine the VT mode is not even tried; elsewhere a refusal by the console selects drawing
  // through cells.
  const bool cells = UnderWine() || !SetConsoleMode(saved.output, kOutputMode);
  HANDLE draw = saved.output;
  if (cells) {
    SetConsoleMode(saved.output, ENABLE_PROCESSED_OUTPUT);
    // Made at the first need and used again by later takings. If it cannot be made or shown, the
    // cells are drawn in the console's own buffer.
    if (saved.cells_buffer == INVALID_HANDLE_VALUE)
      saved.cells_buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (saved.cells_buffer != INVALID_HANDLE_VALUE &&
        SetConsoleActiveScreenBuffer(saved.cells_buffer))
      draw = saved.cells_buffer;
  }
  // Set in both ways of drawing, as MeasureSize reads the window from this buffer.
  cells_buffer_ = draw;
  DrawThroughCells(cells ? this : nullptr);
  // Stored before armed, since a restore on another thread looks at armed first and then relies on
  // this.
  drawing_cells = cells;
  armed = true;
  const DWORD mouse = options().mouse ? ENABLE_MOUSE_INPUT : ENABLE_QUICK_EDIT_MODE;
  // Wine's consoles make Ctrl+C their signal whatever the mode, but for Wine 10's in a terminal,
  // which without processed input drops the key and passes no more input. The signal comes to
  // OnControl, and from there as the key.
  const DWORD ctrl_c = UnderWine() ? ENABLE_PROCESSED_INPUT : 0;
  if (!SetConsoleMode(saved.input, kInputMode | mouse | ctrl_c)) {
    RestoreConsole();
    Fail("Cannot set the console's modes");
  }
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  // Only a console that understands VT gets these; with cells, the separate buffer takes the place
  // of the alternate screen.
  if (!cells)
    for (const std::string_view sequence : kSetup) Send(sequence);
}

// The flag is the one RestoreConsole clears, so a restore made by a handler shows here too.
bool WindowsTerminal::Taken() const {
  return armed;
}

void WindowsTerminal::GiveBack() {
  RestoreConsole();
}

// Also notes the window's origin in the buffer, which WriteCells, PlaceCaret and the mouse
// translation add or take off, so it must run before them and again when the window moves.
std::optional<ScreenSize> WindowsTerminal::MeasureSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(cells_buffer_, &info)) return std::nullopt;
  window_left_ = info.srWindow.Left;
  window_top_ = info.srWindow.Top;
  // The window's edges are inclusive: from 0 to 79 makes 80 columns.
  return ScreenSize{info.srWindow.Right - info.srWindow.Left + 1,
                    info.srWindow.Bottom - info.srWindow.Top + 1};
}

void WindowsTerminal::WriteCells(const Screen& screen, int first_row, int last_row) {
  const std::vector<console::ConsoleCell> cells =
      console::ConsoleCells(screen, first_row, last_row, monochrome_);
  std::vector<CHAR_INFO> infos(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    infos[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].ch);
    infos[i].Attributes = cells[i].attributes;
  }
  // Screen rows become buffer rows, both ends included: with the window's top at 100, rows 2 to 4
  // go to 102 to 104, and the source block is 3 rows high. The region is not const because the
  // call writes back the part it filled.
  SMALL_RECT region{static_cast<SHORT>(window_left_), static_cast<SHORT>(window_top_ + first_row),
                    static_cast<SHORT>(window_left_ + screen.columns() - 1),
                    static_cast<SHORT>(window_top_ + last_row)};
  if (!WriteConsoleOutputW(
          cells_buffer_, infos.data(),
          COORD{static_cast<SHORT>(screen.columns()), static_cast<SHORT>(last_row - first_row + 1)},
          COORD{0, 0}, &region))
    Fail("Cannot write to the console");
}

// The caret fills 25 percent of its cell. It is moved before it is shown, so it does not appear at
// its old place; without a cursor it is only hidden.
void WindowsTerminal::PlaceCaret(std::optional<CellPosition> cursor) {
  const CONSOLE_CURSOR_INFO caret{25, cursor ? TRUE : FALSE};
  if (cursor)
    SetConsoleCursorPosition(cells_buffer_, COORD{static_cast<SHORT>(window_left_ + cursor->column),
                                                  static_cast<SHORT>(window_top_ + cursor->row)});
  SetConsoleCursorInfo(cells_buffer_, &caret);
}

void WindowsTerminal::Write(std::string_view bytes) {
  const std::u16string text = console::Utf8ToUtf16(bytes);
  // wchar_t is a 16-bit UTF-16 unit on Windows, so the text can be viewed in place without a copy.
  std::wstring_view rest(reinterpret_cast<const wchar_t*>(text.data()), text.size());
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(saved.output, rest.data(), static_cast<DWORD>(rest.size()), &written,
                       nullptr))
      Fail("Cannot write to the console");
    rest.remove_prefix(written);
  }
}

bool WindowsTerminal::Interactive() const {
  DWORD mode = 0;
  return GetConsoleMode(saved.input, &mode) && GetConsoleMode(saved.output, &mode);
}

// Reads up to 64 records and leaves any others in the console's queue, where they satisfy the next
// Wait at once. The read blocks on an empty queue, so it is called only when the input handle is
// signalled.
void WindowsTerminal::TakeRecords() {
  std::array<INPUT_RECORD, 64> records{};
  DWORD got = 0;
  if (!ReadConsoleInputW(saved.input, records.data(), static_cast<DWORD>(records.size()), &got))
    throw InputEnded();
  const std::int64_t now = NowMs();
  bool resized = false;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    // Without this check RecordOf would report a mere change of focus as a resize.
    if (record.EventType != KEY_EVENT && record.EventType != MOUSE_EVENT &&
        record.EventType != WINDOW_BUFFER_SIZE_EVENT)
      continue;  // focus and menu records
    const console::Translated out =
        translator_.Translate(RecordOf(record, window_left_, window_top_), now);
    resized = resized || out.resized;
    pending_.insert(pending_.end(), out.events.begin(), out.events.end());
  }
  // Several resizes in one batch lead to one measuring and redraw, after all its records are
  // translated.
  if (resized) {
    SizeMayHaveChanged();
    Flush();
  }
}

// A negative wait_ms waits without limit. At most one source is served in each call, and running
// out of time queues nothing.
void WindowsTerminal::Wait(std::int64_t wait_ms) {
  const std::array<HANDLE, 2> handles = {saved.input, break_event};
  const DWORD ready =
      WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                             wait_ms < 0 ? INFINITE : static_cast<DWORD>(wait_ms));
  // When both handles are ready the lower index wins, so typed input goes first and the event
  // stays set for the next call. The event becomes the same Ctrl+C key event that the translator
  // makes of the key itself; Ctrl+Break arrives as that too.
  if (ready == WAIT_OBJECT_0)
    TakeRecords();
  else if (ready == WAIT_OBJECT_0 + 1)
    pending_.push_back(KeyEvent{.ch = 'c', .ctrl = true});
  else if (ready != WAIT_TIMEOUT)
    throw InputEnded();
}

// Takes from the queue only and never reads the console; an empty queue means Wait has to run
// first.
std::optional<InputEvent> WindowsTerminal::NextInput() {
  if (pending_.empty()) return std::nullopt;
  InputEvent event = pending_.front();
  pending_.pop_front();
  return event;
}

// As Ctrl+C ends a console program that does not take it as a key.
void WindowsTerminal::Interrupt() {
  // ExitProcess does not unwind the stack, so no destructor would give the console back.
  RestoreConsole();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void WindowsTerminal::WaitForKey() {
  if (!Interactive()) return;
  // Drops what was typed earlier, so that only a key pressed from now on ends the wait.
  FlushConsoleInputBuffer(saved.input);
  while (true) {
    INPUT_RECORD record{};
    DWORD got = 0;
    // A failed read ends the wait instead of repeating it forever.
    if (!ReadConsoleInputW(saved.input, &record, 1, &got) || got == 0) return;
    // Releases, mouse and other records are passed over; any key going down counts, a modifier
    // too.
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace rt
