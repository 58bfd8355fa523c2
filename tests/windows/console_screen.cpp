// Prints what the console of a running program shows, for the tests that drive the Windows
// program in a console window: a first line "COLUMNS ROWS CARET_COLUMN CARET_ROW" (the caret's
// place in the window; -1 -1 where it is hidden), then each row of the window as UTF-8.
//   console-screen.exe PROGRAM.exe
// Exits 0 with the screen; 1, saying why on standard error, when no program of that name runs
// or its console cannot be read.

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

DWORD ProcessNamed(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  DWORD found = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
       more = Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  CloseHandle(snapshot);
  return found;
}

int Fail(const char* what) {
  std::fprintf(stderr, "console-screen: %s (error %lu)\n", what, GetLastError());
  return 1;
}

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: console-screen.exe PROGRAM.exe\n");
    return 2;
  }
  // Standard output stays where it was once this process takes the program's console.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const DWORD program = ProcessNamed(argv[1]);
  if (program == 0) return Fail("no such program runs");
  FreeConsole();
  if (!AttachConsole(program)) return Fail("cannot attach to its console");
  const HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO caret{};
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info) ||
      !GetConsoleCursorInfo(screen, &caret))
    return Fail("cannot read its console");
  const SMALL_RECT window = info.srWindow;
  const int columns = window.Right - window.Left + 1;
  const int rows = window.Bottom - window.Top + 1;
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * rows);
  SMALL_RECT region = window;
  if (!ReadConsoleOutputW(screen, cells.data(), COORD{SHORT(columns), SHORT(rows)}, COORD{0, 0},
                          &region))
    return Fail("cannot read its cells");
  const bool shown = caret.bVisible != FALSE;
  std::string text = std::to_string(columns) + ' ' + std::to_string(rows) + ' ' +
                     std::to_string(shown ? info.dwCursorPosition.X - window.Left : -1) + ' ' +
                     std::to_string(shown ? info.dwCursorPosition.Y - window.Top : -1) + '\n';
  for (int row = 0; row < rows; ++row) {
    std::wstring line;
    for (int column = 0; column < columns; ++column)
      line += cells[static_cast<std::size_t>(row) * columns + column].Char.UnicodeChar;
    text += Utf8(line) + '\n';
  }
  DWORD written = 0;
  return WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                 written == text.size()
             ? 0
             : Fail("cannot write the screen");
}
