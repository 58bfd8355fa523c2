#include "runtime/terminal/driver/driver_core.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <variant>

#include "runtime/terminal/vt/escape_sequences.h"
#include "runtime/terminal/vt/size_message.h"

namespace rt {
namespace {

bool IsCtrlC(const InputEvent& event) {
  const auto* key = std::get_if<KeyEvent>(&event);
  return key != nullptr && key->key == Key::Char && key->ch == 'c' && key->ctrl && !key->alt;
}

// NO_COLOR set to anything but nothing asks for no colours, as its convention has it.
DriverOptions WithNoColor(DriverOptions options) {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') options.colour = false;
  return options;
}

}  // namespace

DriverCore::DriverCore(std::string program_title, DriverOptions options)
    : title_(std::move(program_title)), options_(WithNoColor(options)) {}

std::int64_t DriverCore::NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void DriverCore::UseRenderer(const RenderOptions& options) {
  render_ = options;
  renderer_ = CellRenderer(options);
}

void DriverCore::Flush() {
  if (output_.empty()) return;
  // Cleared whether or not the write succeeds, keeping its room for the next frame.
  struct Clear {
    std::string& output;
    ~Clear() { output.clear(); }
  } clear{output_};
  Write(output_);
}

void DriverCore::TakeTerminal() {
  Take();
  CheckSize();
  if (!have_screen_) resized_ = false;  // the first screen is made for the size found
  ShowAll();
}

void DriverCore::SizeMayHaveChanged() {
  CheckSize();
  ShowAll();
}

void DriverCore::CheckSize() {
  if (const std::optional<ScreenSize> size = MeasureSize();
      size && size->columns > 0 && size->rows > 0 &&
      (size->columns != columns_ || size->rows != rows_)) {
    columns_ = size->columns;
    rows_ = size->rows;
    resized_ = true;
  }
  too_small_ = columns_ < options_.minimum.columns || rows_ < options_.minimum.rows;
  if (!too_small_) quit_asked_ = false;
}

void DriverCore::ShowAll() {
  renderer_.Invalidate();
  cells_shown_.reset();
  if (too_small_) {
    ShowSizeMessage();
  } else if (have_screen_ && !resized_) {
    // After a resize the next Read returns nothing and a screen of the new size comes, shown
    // whole: drawing the old one first would repaint twice.
    Render();
  }
}

void DriverCore::ShowSizeMessage() {
  std::string lines[] = {SizeMessage(title_, options_.minimum, columns_, rows_),
                         quit_asked_ ? UnsavedEditsLine(columns_) : std::string()};
  const auto centred = [&](int columns, const std::string& line) {
    return (columns - static_cast<int>(line.size())) / 2;
  };
  const int top = rows_ / 2;
  if (cells_ == nullptr) {
    output_ += std::string(esc::kResetAndClear) + render_.hide_cursor;
    for (int i = 0; i < 2 && top + i < rows_; ++i) {
      if (lines[i].empty()) continue;
      output_ += esc::CursorPosition(centred(columns_, lines[i]), top + i) + lines[i];
    }
    return;
  }
  const ScreenSize size = Size();
  Screen shown(size.columns, size.rows);
  for (int i = 0; i < 2 && top + i < size.rows; ++i)
    shown.PutText(centred(size.columns, lines[i]), top + i, lines[i], 7, 0);
  DrawCells(shown, std::nullopt);
}

void DriverCore::Render() {
  if (screen_.columns() <= columns_ && screen_.rows() <= rows_) {
    Draw(screen_);
    return;
  }
  // A screen made for a larger terminal, in the moment before its maker hears of the new size:
  // the part that fits.
  Screen fitted(std::min(columns_, screen_.columns()), std::min(rows_, screen_.rows()));
  for (int row = 0; row < fitted.rows(); ++row)
    for (int column = 0; column < fitted.columns(); ++column)
      fitted.Put(column, row, screen_.At(column, row));
  Draw(fitted);
}

void DriverCore::Draw(const Screen& screen) {
  if (cells_ != nullptr)
    DrawCells(screen, cursor_);
  else
    output_ += renderer_.Render(screen, cursor_);
}

void DriverCore::DrawCells(const Screen& screen, std::optional<CellPosition> cursor) {
  // The rows from the first to the last that changed go in one write.
  int first = 0;
  int last = screen.rows() - 1;
  if (cells_shown_ && cells_shown_->columns() == screen.columns() &&
      cells_shown_->rows() == screen.rows()) {
    const auto same_row = [&](int row) {
      for (int column = 0; column < screen.columns(); ++column)
        if (!(cells_shown_->At(column, row) == screen.At(column, row))) return false;
      return true;
    };
    while (first <= last && same_row(first)) ++first;
    while (last >= first && same_row(last)) --last;
  }
  if (first <= last) cells_->WriteCells(screen, first, last);
  cells_shown_ = screen;
  cells_->PlaceCaret(cursor);
}

void DriverCore::Present(const Screen& screen, std::optional<CellPosition> cursor) {
  screen_ = screen;
  cursor_ = cursor;
  have_screen_ = true;
  if (!Taken()) {
    TakeTerminal();
  } else if (!too_small_) {
    Render();
  }
  Flush();
}

void DriverCore::RedrawAll() {
  renderer_.Invalidate();
  cells_shown_.reset();
}

void DriverCore::Restore() {
  output_.clear();
  GiveBack();
}

std::optional<InputEvent> DriverCore::TakeEvent() {
  while (std::optional<InputEvent> event = NextInput()) {
    if (!too_small_) return event;
    // Nothing can be aimed at a screen that is not shown; the one way out is Ctrl+C, twice
    // where it would lose edits.
    if (!IsCtrlC(*event)) continue;
    if (unsaved_edits_ && !quit_asked_) {
      quit_asked_ = true;
      ShowSizeMessage();
      Flush();
      continue;
    }
    Flush();
    Interrupt();
  }
  return std::nullopt;
}

std::optional<InputEvent> DriverCore::Read(int timeout_ms) {
  const std::int64_t start = NowMs();
  while (true) {
    if (!Taken()) TakeTerminal();
    if (std::exchange(resized_, false) && !too_small_) return std::nullopt;
    if (std::optional<InputEvent> event = TakeEvent()) return event;
    Flush();
    Wait(timeout_ms < 0 ? -1 : std::max<std::int64_t>(0, start + timeout_ms - NowMs()));
    if (std::exchange(resized_, false) && !too_small_) return std::nullopt;
    if (std::optional<InputEvent> event = TakeEvent()) return event;
    if (timeout_ms >= 0 && NowMs() - start >= timeout_ms) return std::nullopt;
  }
}

}  // namespace rt
