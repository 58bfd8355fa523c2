#pragma once

#include <string>
#include <string_view>
#include <vector>

// Comma-separated values as spreadsheets write them: an optional UTF-8 byte order mark, lines
// ended by LF or CR LF, cells optionally in double quotes (a quote inside doubled, a line break
// inside kept). Every record and every problem carries the line it began on.
namespace ship {

struct CsvRecord {
  int line = 0;  // from 1
  std::vector<std::string> cells;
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

CsvRecords ReadCsv(std::string_view text);

}  // namespace ship
