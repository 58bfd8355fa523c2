/*
 * Splits CSV text into records in one pass, with a cursor and a line counter that the reading
 * methods share and advance. A malformed record is dropped whole and leaves a problem instead, and
 * reading goes on at the next line. A quote never closed takes the rest of the text with it.
 */
#include "ship/csv_reader.h"

namespace ship {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) at_ = kByteOrderMark.size();
  }

  CsvRecords ReadAll() {
    while (at_ < text_.size()) ReadRecord();
    return std::move(out_);
  }

 private:
  // A CR ends a line only before an LF or at the end of the text; elsewhere it is an ordinary
  // character of its cell.
  bool AtLineEnd() const {
    return at_ >= text_.size() || text_[at_] == '\n' ||
           (text_[at_] == '\r' && (at_ + 1 == text_.size() || text_[at_ + 1] == '\n'));
  }
  void SkipLineEnd() {
    if (at_ < text_.size() && text_[at_] == '\r') ++at_;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    ++line_;
  }
  // After a problem: the rest of the line is passed over.
  void SkipLine() {
    while (!AtLineEnd()) ++at_;
    SkipLineEnd();
  }

  void ReadRecord() {
    // Noted before the cells are read, because a line break inside quotes moves line_ on.
    CsvRecord record{.line = line_};
    if (AtLineEnd()) {
      SkipLineEnd();
      return;
    }
    for (;;) {
      const int column = static_cast<int>(record.cells.size()) + 1;
      std::string cell;
      if (at_ < text_.size() && text_[at_] == '"') {
        // ReadQuoted fails only at the end of the text, so there is no line left to skip.
        if (!ReadQuoted(record.line, column, cell)) return;
      } else {
        while (!AtLineEnd() && text_[at_] != ',') {
          if (text_[at_] == '"') {
            Problem(record.line, column, "a quote inside a cell that does not begin with one");
            SkipLine();
            return;
          }
          cell += text_[at_++];
        }
      }
      record.cells.push_back(std::move(cell));
      if (AtLineEnd()) break;
      // An unquoted cell stops only at a comma or line end, so this catches quoted cells alone, as
      // in "ab"c.
      if (text_[at_] != ',') {
        Problem(record.line, column, "text after the closing quote");
        SkipLine();
        return;
      }
      // After a trailing comma the loop runs once more and adds an empty cell: "a," gives two
      // cells.
      ++at_;
    }
    SkipLineEnd();
    out_.records.push_back(std::move(record));
  }

  // From the opening quote to just after the closing one.
  bool ReadQuoted(int record_line, int column, std::string& cell) {
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) {
        Problem(record_line, column, "a quote that is never closed");
        return false;
      }
      const char c = text_[at_++];
      if (c == '"') {
        // A doubled quote stands for one and the cell goes on: "a""b" gives a"b.
        if (at_ < text_.size() && text_[at_] == '"') {
          cell += '"';
          ++at_;
          continue;
        }
        return true;
      }
      // Counting LF alone makes a CR LF inside quotes one line; both characters stay in the cell.
      if (c == '\n') ++line_;
      cell += c;
    }
  }

  void Problem(int line, int column, std::string message) {
    out_.problems.push_back({line, column, std::move(message)});
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  CsvRecords out_;
};

}  // namespace

CsvRecords ReadCsv(std::string_view text) {
  return Reader(text).ReadAll();
}

}  // namespace ship
