#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Separated values as spreadsheets write them: lines ended by LF, CR LF or a lone CR, cells
// separated by one character, optionally in double quotes (a quote inside doubled, a line break
// inside kept). Every record and every problem carries the line it began on.
namespace ship {

struct CsvProblem {
  int line = 0;
  int column = 0;  // the cell, from 1
  std::string message;
};

struct CsvRecord {
  int line = 0;                    // from 1
  std::vector<std::string> cells;  // the first cells, as many as the reader keeps
  std::vector<bool> quoted;        // by kept cell: whether it stood in quotes
  std::size_t cell_count = 0;      // every cell of the record, the ones not kept too
  std::string_view source;         // the record's text, within the text read, its line end left out
  // What stops the record being read; its cells are then not all there.
  std::optional<CsvProblem> problem;
};

// Reads one record at a time, so that what it holds is one record, however long the text.
class CsvReader {
 public:
  // The text as UTF-8 without a byte order mark (DecodePatch); separator one of kSeparators.
  CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  // Of each record from now on, only the first `cells` are kept; the others are counted.
  void KeepCells(std::size_t cells) { keep_ = cells; }

  // The next record that holds anything (empty lines are passed over); false at the end. A
  // record with a problem is the text up to the problem, and the rest of its line is passed over.
  bool Next(CsvRecord& record);

 private:
  bool AtLineEnd() const;
  void SkipLineEnd();
  void SkipLine();
  void Fail(CsvRecord& record, std::string message);
  bool ReadQuoted(CsvRecord& record, std::string& cell);

  std::string_view text_;
  char separator_;
  std::size_t keep_ = std::numeric_limits<std::size_t>::max();
  std::size_t at_ = 0;
  int line_ = 1;
};

// The separators spreadsheets choose: a comma, a semicolon (in many European locales) or a tab.
inline constexpr std::string_view kSeparators = ",;\t";

// The cells of one line of text split by the separator; nullopt when it is not one record.
std::optional<std::size_t> CellCount(std::string_view line, char separator);

// The separators that stand outside quotes in the text's first line that holds anything.
std::string SeparatorsOfFirstLine(std::string_view text);

// Tab-separated values as Miller and other TSV writers escape them: \\ for a backslash, \t, \n
// and \r, and never a quote. A text of them is told by its quotes (none) and its backslashes
// (each run doubled, or ending in one of those escapes), which the single backslash of a dump's
// own \xHH never is.
bool HasTsvEscapes(std::string_view text);
// A cell of such a text as it stood before it was escaped.
std::string WithoutTsvEscapes(std::string_view cell);

}  // namespace ship
