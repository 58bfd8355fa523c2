#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/terminal/input_ended.h"
#include "runtime/terminal/terminal.h"

namespace rt {

// Modifier keys for scripted input, combined with |.
enum Mods : unsigned { kNoMods = 0, kShift = 1, kAlt = 2, kCtrl = 4 };

// A terminal in memory for tests: input is scripted, the presented screen and cursor can be
// read at any time. When the script runs dry, a waiting Read runs the next idle step, which may
// inspect the screen and push more input; a step that pushes nothing makes Read return nothing,
// so the runtime presents again before the next step. When no step is left, Read throws
// InputEnded and Run returns kRunInputEnded. Nothing ever sleeps.
class MemoryTerminal final : public Terminal {
 public:
  // Scripted input.
  void Push(const InputEvent& event) { input_.push_back(event); }
  void Key(rt::Key key, unsigned mods = kNoMods);
  void Char(char32_t ch, unsigned mods = kNoMods);
  void Type(std::string_view utf8);   // one Char per code point
  void Paste(std::string_view utf8);  // the same, as a bracketed paste delivers it
  void Mouse(MouseAction action, int column, int row, int button = 0, unsigned mods = kNoMods);
  // Press and release at the same cell, a second after the last mouse event, so that separate
  // clicks never make a double click.
  void Click(int column, int row, int button = 0, unsigned mods = kNoMods);
  // Two clicks at the same cell 100 ms apart.
  void DoubleClick(int column, int row);
  // Moves the clock that stamps mouse events.
  void Wait(std::int64_t ms) { now_ms_ += ms; }
  std::int64_t now_ms() const { return now_ms_; }
  bool has_input() const { return !input_.empty(); }

  // Runs when the input is used up and the runtime waits for more, after it has presented.
  void AtIdle(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // The idle steps not yet run: a program that ended before its script did leaves some, and
  // the checks in them were never made.
  std::size_t steps_left() const { return steps_.size(); }

  // The terminal takes this size: the next Read returns nothing, as after a resize.
  void Resize(int columns, int rows);

  // What was presented last.
  const Screen& screen() const { return screen_; }
  std::string RowText(int row) const { return screen_.RowText(row); }
  const Cell& At(int column, int row) const { return screen_.At(column, row); }
  std::optional<CellPosition> cursor() const { return cursor_; }
  int presents() const { return presents_; }
  // Cells that the last Present changed (all of them after RedrawAll, and at the first).
  int changed_cells() const { return changed_cells_; }
  int redraws() const { return redraws_; }
  int restores() const { return restores_; }
  int key_waits() const { return key_waits_; }
  // How long the latest Read was asked to wait for input, in ms (-1: as long as it takes); the
  // terminal never waits, so a step can tell what the wait would have been.
  int read_timeout_ms() const { return read_timeout_ms_; }
  void set_interactive(bool interactive) { interactive_ = interactive; }

  void Present(const Screen& screen, std::optional<CellPosition> cursor) override;
  std::optional<InputEvent> Read(int timeout_ms) override;
  void RedrawAll() override;
  ScreenSize Size() const override { return size_; }
  void Restore() override { ++restores_; }
  bool Interactive() const override { return interactive_; }
  void WaitForKey() override;

 private:
  std::deque<InputEvent> input_;
  std::deque<std::function<void()>> steps_;
  Screen screen_;
  std::optional<CellPosition> cursor_;
  bool full_next_ = true;
  ScreenSize size_ = {kScreenColumns, kScreenRows};
  bool resized_ = false;
  std::int64_t now_ms_ = 0;
  int presents_ = 0;
  int changed_cells_ = 0;
  int redraws_ = 0;
  int restores_ = 0;
  int key_waits_ = 0;
  int read_timeout_ms_ = 0;
  bool interactive_ = false;
};

}  // namespace rt
