#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/base/runtime_error.h"
#include "runtime/base/utf8.h"
#include "runtime/forms/forms_runtime.h"
#include "runtime/terminal/memory/memory_terminal.h"
#include "tests/support/in_memory_runtime.h"

namespace rt::testing {

// What the procedures of a test's forms did, in order: "A1 click" is the click procedure of
// place 1 of form A.
struct Journal {
  std::vector<std::string> events;
};

inline std::string EventName(Event event) {
  switch (event) {
    case Event::Click:
      return "click";
    case Event::DoubleClick:
      return "double click";
    case Event::GotFocus:
      return "got focus";
    case Event::Load:
      return "load";
  }
  return "?";
}

// A procedure that only notes that it ran.
template <char FormTag, int Place, Event E>
void Note(Runtime& runtime) {
  runtime.ProgramData<Journal>().events.push_back(std::string(1, FormTag) + std::to_string(Place) +
                                                  " " + EventName(E));
}

template <char FormTag, int Place, Event E>
constexpr EventBinding Bind() {
  return {Place, E, &Note<FormTag, Place, E>};
}

// A runtime on an in-memory terminal, with a journal as its program data.
class RuntimeTest : public ::testing::Test {
 protected:
  // A program that ended before its script did would skip the checks of the steps left.
  void TearDown() override {
    EXPECT_EQ(terminal.steps_left(), 0U) << "the program ended with idle steps of the script unrun";
  }

  // Runs the form until the script ends; the run must end that way.
  void RunToEnd(const FormDesign& form) { ASSERT_EQ(runtime.Run(form), kRunInputEnded); }
  std::vector<std::string>& events() { return journal.events; }

  tests::InMemoryRuntime<Journal> run_;
  MemoryTerminal& terminal = run_.terminal;
  Runtime& runtime = run_.runtime;
  Journal& journal = run_.data;
};

// The presented caret as (column, row), if one is shown.
inline std::optional<std::pair<int, int>> Caret(const MemoryTerminal& terminal) {
  if (!terminal.cursor()) return std::nullopt;
  return std::pair{terminal.cursor()->column, terminal.cursor()->row};
}

// Whether any row of the presented screen shows the text.
inline bool Shows(const MemoryTerminal& terminal, std::string_view text) {
  for (int row = 0; row < kScreenRows; ++row)
    if (terminal.RowText(row).find(text) != std::string::npos) return true;
  return false;
}

// Cells as text: the glyphs of `width` cells from (column, row) as UTF-8.
inline std::string Cells(const MemoryTerminal& terminal, int column, int row, int width) {
  std::string text;
  const std::string all = terminal.RowText(row);
  // RowText is UTF-8; walk code points to the wanted cells.
  int cell = 0;
  for (std::size_t i = 0; i < all.size();) {
    const std::size_t length = DecodeUtf8(std::string_view(all).substr(i)).length;
    if (cell >= column && cell < column + width) text += all.substr(i, length);
    i += length;
    ++cell;
  }
  return text;
}

}  // namespace rt::testing
