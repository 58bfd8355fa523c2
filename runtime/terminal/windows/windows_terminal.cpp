#include "runtime/terminal/windows/windows_terminal.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <utility>

#include "runtime/base/runtime_error.h"
#include "runtime/terminal/input_ended.h"
#include "runtime/terminal/vt/size_message.h"
#include "runtime/terminal/windows/console_text.h"

namespace rt {
namespace {

static_assert(console::kRightAltPressed == RIGHT_ALT_PRESSED);
static_assert(console::kLeftAltPressed == LEFT_ALT_PRESSED);
static_assert(console::kRightCtrlPressed == RIGHT_CTRL_PRESSED);
static_assert(console::kLeftCtrlPressed == LEFT_CTRL_PRESSED);
static_assert(console::kShiftPressed == SHIFT_PRESSED);
static_assert(console::kLeftButton == FROM_LEFT_1ST_BUTTON_PRESSED);
static_assert(console::kRightButton == RIGHTMOST_BUTTON_PRESSED);
static_assert(console::kMiddleButton == FROM_LEFT_2ND_BUTTON_PRESSED);
static_assert(console::kMouseMoved == MOUSE_MOVED);
static_assert(console::kDoubleClick == DOUBLE_CLICK);
static_assert(console::kMouseWheeled == MOUSE_WHEELED);
static_assert(console::kMouseHWheeled == MOUSE_HWHEELED);

// Takes the console: the alternate screen, the caret hidden. The restore undoes it and every
// rendition the frames left.
constexpr std::wstring_view kSetup = L"\x1b[?1049h\x1b[?25l";
constexpr std::wstring_view kReset = L"\x1b[0m\x1b[?25h\x1b[?1049l";

constexpr DWORD kOutputMode =
    ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
// No processed input, so Ctrl+C comes as a key. The mouse comes to the program, with quick-edit
// off, or is left to the console's quick-edit for selecting text.
constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

// The one way back to the console as it was found, shared by every exit, the console's control
// handler thread among them.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE cells_buffer = INVALID_HANDLE_VALUE;  // made for drawing through cells, kept to the end
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  UINT input_code_page = 0;
  UINT output_code_page = 0;
};

std::atomic<bool> instance_alive{false};
std::atomic<bool> armed{false};
std::atomic<bool> drawing_cells{false};
SavedConsole saved;
HANDLE break_event = nullptr;  // set by Ctrl+Break (and Ctrl+C) from the control handler
std::terminate_handler previous_terminate = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

void WriteWide(std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(saved.output, text.data(), static_cast<DWORD>(text.size()), &written,
                       nullptr) ||
        written == 0)
      return;
    text.remove_prefix(written);
  }
}

void RestoreConsole() {
  if (!armed.exchange(false)) return;
  if (drawing_cells)
    SetConsoleActiveScreenBuffer(saved.output);
  else
    WriteWide(kReset);
  SetConsoleMode(saved.input, saved.input_mode);
  SetConsoleMode(saved.output, saved.output_mode);
  SetConsoleCP(saved.input_code_page);
  SetConsoleOutputCP(saved.output_code_page);
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SetEvent(break_event);
      return TRUE;
    default:
      // The window closed, log-off, shut-down: the process ends when this returns.
      RestoreConsole();
      return FALSE;
  }
}

void OnTerminate() {
  RestoreConsole();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  RestoreConsole();
  return previous_filter != nullptr ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void Fail(const std::string& what) {
  const DWORD error = GetLastError();
  char* text = nullptr;
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string description = text != nullptr ? text : "error " + std::to_string(error);
  LocalFree(text);
  while (!description.empty() &&
         (description.back() == '\n' || description.back() == '\r' || description.back() == '.'))
    description.pop_back();
  throw RuntimeError(what + ": " + description);
}

// Wine's console passes VT sequences on to its terminal as text, cut into its own lines.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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

bool NoColourWanted() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && *no_color != '\0';
}

}  // namespace

WindowsTerminal::WindowsTerminal(std::string program_title, DriverOptions options)
    : title_(std::move(program_title)), options_(options), monochrome_(NoColourWanted()) {
  if (instance_alive.exchange(true)) throw RuntimeError("The terminal is in use already");
  try {
    saved.input = GetStdHandle(STD_INPUT_HANDLE);
    saved.output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!GetConsoleMode(saved.input, &saved.input_mode) ||
        !GetConsoleMode(saved.output, &saved.output_mode))
      throw RuntimeError(title_ + " needs a terminal");
    saved.input_code_page = GetConsoleCP();
    saved.output_code_page = GetConsoleOutputCP();
    if (break_event == nullptr) break_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (break_event == nullptr) Fail("Cannot make an event");
    renderer_ = CellRenderer(
        RenderOptions{.depth = monochrome_ ? ColourDepth::Monochrome : ColourDepth::Sixteen});
    SetConsoleCtrlHandler(OnControl, TRUE);
    previous_terminate = std::set_terminate(OnTerminate);
    previous_filter = SetUnhandledExceptionFilter(OnCrash);
    SetUp();
  } catch (...) {
    RestoreConsole();
    SetConsoleCtrlHandler(OnControl, FALSE);
    if (previous_terminate != nullptr) std::set_terminate(previous_terminate);
    SetUnhandledExceptionFilter(previous_filter);
    instance_alive = false;
    throw;
  }
}

WindowsTerminal::~WindowsTerminal() {
  Restore();
  SetConsoleCtrlHandler(OnControl, FALSE);
  std::set_terminate(previous_terminate);
  SetUnhandledExceptionFilter(previous_filter);
  instance_alive = false;
}

void WindowsTerminal::SetUp() {
  cells_ = UnderWine() || !SetConsoleMode(saved.output, kOutputMode);
  HANDLE draw = saved.output;
  if (cells_) {
    SetConsoleMode(saved.output, ENABLE_PROCESSED_OUTPUT);
    if (saved.cells_buffer == INVALID_HANDLE_VALUE)
      saved.cells_buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                     CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (saved.cells_buffer != INVALID_HANDLE_VALUE &&
        SetConsoleActiveScreenBuffer(saved.cells_buffer))
      draw = saved.cells_buffer;
  }
  cells_buffer_ = draw;
  drawing_cells = cells_;
  armed = true;
  const DWORD mouse = options_.mouse ? ENABLE_MOUSE_INPUT : ENABLE_QUICK_EDIT_MODE;
  if (!SetConsoleMode(saved.input, kInputMode | mouse)) {
    RestoreConsole();
    Fail("Cannot set the console's modes");
  }
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  if (!cells_) WriteWide(kSetup);
  CheckSize();
  if (!have_screen_) resized_ = false;  // the first screen is made for the size found
  ShowAll();
}

void WindowsTerminal::CheckSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(cells_ ? cells_buffer_ : saved.output, &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns != columns_ || rows != rows_) resized_ = true;
    columns_ = columns;
    rows_ = rows;
    window_left_ = info.srWindow.Left;
    window_top_ = info.srWindow.Top;
  }
  too_small_ = columns_ < options_.minimum.columns || rows_ < options_.minimum.rows;
}

void WindowsTerminal::ShowAll() {
  renderer_.Invalidate();
  shown_.reset();
  if (too_small_) {
    const std::string message = SizeMessage(title_, options_.minimum, columns_, rows_);
    const int column = (columns_ - static_cast<int>(message.size())) / 2;
    if (!cells_) {
      output_ += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l\x1b[" + std::to_string(rows_ / 2 + 1) + ';' +
                 std::to_string(column + 1) + 'H' + message;
      return;
    }
    HANDLE draw = cells_buffer_;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(draw, &info);
    const DWORD all = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(draw, L' ', all, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(draw, 0x07, all, COORD{0, 0}, &done);
    const std::u16string text = console::Utf8ToUtf16(message);
    WriteConsoleOutputCharacterW(draw, reinterpret_cast<const wchar_t*>(text.data()),
                                 static_cast<DWORD>(text.size()),
                                 COORD{static_cast<SHORT>(window_left_ + column),
                                       static_cast<SHORT>(window_top_ + rows_ / 2)},
                                 &done);
    const CONSOLE_CURSOR_INFO hidden{25, FALSE};
    SetConsoleCursorInfo(draw, &hidden);
  } else if (have_screen_ && !resized_) {
    if (cells_)
      DrawCells(screen_, cursor_);
    else
      output_ += renderer_.Render(screen_, cursor_);
  }
}

void WindowsTerminal::DrawCells(const Screen& screen, std::optional<CellPosition> cursor) {
  HANDLE draw = cells_buffer_;
  // The rows from the first to the last that changed go in one write.
  int first = 0;
  int last = screen.rows() - 1;
  if (shown_ && shown_->columns() == screen.columns() && shown_->rows() == screen.rows()) {
    const auto same_row = [&](int row) {
      for (int column = 0; column < screen.columns(); ++column)
        if (!(shown_->At(column, row) == screen.At(column, row))) return false;
      return true;
    };
    while (first <= last && same_row(first)) ++first;
    while (last >= first && same_row(last)) --last;
  }
  if (first <= last) {
    const std::vector<console::ConsoleCell> cells =
        console::ConsoleCells(screen, first, last, monochrome_);
    std::vector<CHAR_INFO> infos(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      infos[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].ch);
      infos[i].Attributes = cells[i].attributes;
    }
    SMALL_RECT region{static_cast<SHORT>(window_left_), static_cast<SHORT>(window_top_ + first),
                      static_cast<SHORT>(window_left_ + screen.columns() - 1),
                      static_cast<SHORT>(window_top_ + last)};
    if (!WriteConsoleOutputW(
            draw, infos.data(),
            COORD{static_cast<SHORT>(screen.columns()), static_cast<SHORT>(last - first + 1)},
            COORD{0, 0}, &region))
      Fail("Cannot write to the console");
  }
  shown_ = screen;
  const CONSOLE_CURSOR_INFO caret{25, cursor ? TRUE : FALSE};
  if (cursor)
    SetConsoleCursorPosition(draw, COORD{static_cast<SHORT>(window_left_ + cursor->column),
                                         static_cast<SHORT>(window_top_ + cursor->row)});
  SetConsoleCursorInfo(draw, &caret);
}

void WindowsTerminal::Flush() {
  if (output_.empty()) return;
  const std::u16string text = console::Utf8ToUtf16(output_);
  output_.clear();
  std::wstring_view rest(reinterpret_cast<const wchar_t*>(text.data()), text.size());
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(saved.output, rest.data(), static_cast<DWORD>(rest.size()), &written,
                       nullptr))
      Fail("Cannot write to the console");
    rest.remove_prefix(written);
  }
}

void WindowsTerminal::Present(const Screen& screen, std::optional<CellPosition> cursor) {
  screen_ = screen;
  cursor_ = cursor;
  have_screen_ = true;
  if (!armed) {
    SetUp();
  } else if (!too_small_) {
    if (cells_)
      DrawCells(screen, cursor);
    else
      output_ += renderer_.Render(screen, cursor);
  }
  Flush();
}

void WindowsTerminal::RedrawAll() {
  renderer_.Invalidate();
  shown_.reset();
}

void WindowsTerminal::Restore() {
  output_.clear();
  RestoreConsole();
}

bool WindowsTerminal::Interactive() const {
  DWORD mode = 0;
  return GetConsoleMode(saved.input, &mode) && GetConsoleMode(saved.output, &mode);
}

void WindowsTerminal::TakeRecords() {
  std::array<INPUT_RECORD, 64> records{};
  DWORD got = 0;
  if (!ReadConsoleInputW(saved.input, records.data(), static_cast<DWORD>(records.size()), &got))
    throw InputEnded();
  const std::int64_t now = NowMs();
  bool resized = false;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType != KEY_EVENT && record.EventType != MOUSE_EVENT &&
        record.EventType != WINDOW_BUFFER_SIZE_EVENT)
      continue;  // focus and menu records
    const console::Translated out =
        translator_.Translate(RecordOf(record, window_left_, window_top_), now);
    resized = resized || out.resized;
    if (!too_small_) {
      pending_.insert(pending_.end(), out.events.begin(), out.events.end());
      continue;
    }
    for (const InputEvent& event : out.events) {
      const auto* key = std::get_if<KeyEvent>(&event);
      if (key != nullptr && key->key == Key::Char && key->ch == 'c' && key->ctrl) Interrupt();
    }
  }
  if (resized) {
    CheckSize();
    ShowAll();
    Flush();
  }
}

std::optional<InputEvent> WindowsTerminal::Read(int timeout_ms) {
  const std::int64_t start = NowMs();
  while (true) {
    if (!armed) SetUp();
    if (std::exchange(resized_, false) && !too_small_) return std::nullopt;
    if (!pending_.empty()) {
      InputEvent event = pending_.front();
      pending_.pop_front();
      return event;
    }
    Flush();
    const std::int64_t wait =
        timeout_ms < 0 ? -1 : std::max<std::int64_t>(0, start + timeout_ms - NowMs());
    const std::array<HANDLE, 2> handles = {saved.input, break_event};
    const DWORD ready =
        WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                               wait < 0 ? INFINITE : static_cast<DWORD>(wait));
    if (ready == WAIT_OBJECT_0) {
      TakeRecords();
    } else if (ready == WAIT_OBJECT_0 + 1) {
      if (too_small_) Interrupt();
      pending_.push_back(KeyEvent{.ch = 'c', .ctrl = true});
    } else if (ready == WAIT_TIMEOUT) {
      return std::nullopt;
    } else {
      throw InputEnded();
    }
  }
}

// As Ctrl+C ends a console program that does not take it as a key.
void WindowsTerminal::Interrupt() {
  Flush();
  RestoreConsole();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void WindowsTerminal::WaitForKey() {
  if (!Interactive()) return;
  FlushConsoleInputBuffer(saved.input);
  while (true) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(saved.input, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace rt
