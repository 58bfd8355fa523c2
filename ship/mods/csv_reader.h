#pragma once

#include <string>
#include <string_view>
#include <vector>

// Separated values as spreadsheets write them: lines ended by LF, CR LF or a lone CR, cells
// separated by one character, optionally in double quotes (a quote inside doubled, a line break
// inside kept). Every record and every problem carries the line it began on.
namespace ship {

struct CsvRecord {
  int line = 0;  // from 1
  std::vector<std::string> cells;
  std::string_view source;  // the record's text, within the text read, its line end left out
};

struct CsvProblem {
  int line = 0;
  int column = 0;  // the cell, from 1
  std::string message;
};

struct CsvRecords {
  std::vector<CsvRecord> records;  // empty lines left out; a line with a problem too
  std::vector<CsvProblem> problems;
};

// The separators spreadsheets choose: a comma, a semicolon (in many European locales) or a tab.
inline constexpr std::string_view kSeparators = ",;\t";

// The text as UTF-8 without a byte order mark (DecodePatch); separator one of kSeparators.
CsvRecords ReadCsv(std::string_view text, char separator = ',');

// The separators that stand outside quotes in the text's first line that holds anything.
std::string SeparatorsOfFirstLine(std::string_view text);

// Tab-separated values as Miller and other TSV writers escape them: \\ for a backslash, \t, \n
// and \r, and never a quote. A text of them is told by its quotes (none) and its backslashes
// (each run doubled), which the single backslash of a dump's own \xHH never is.
bool HasTsvEscapes(std::string_view text);
// A cell of such a text as it stood before it was escaped.
std::string WithoutTsvEscapes(std::string_view cell);

}  // namespace ship
