#include "ship/mods/csv_reader.h"

#include "ship/mods/patch_text.h"

namespace ship {

namespace {

class Reader {
 public:
  Reader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  CsvRecords ReadAll() {
    while (at_ < text_.size()) ReadRecord();
    return std::move(out_);
  }

 private:
  bool AtLineEnd() const { return at_ >= text_.size() || LineEndAt(text_, at_) != 0; }
  void SkipLineEnd() {
    at_ += LineEndAt(text_, at_);
    ++line_;
  }
  // After a problem: the rest of the line is passed over.
  void SkipLine() {
    while (!AtLineEnd()) ++at_;
    SkipLineEnd();
  }

  void ReadRecord() {
    CsvRecord record{.line = line_};
    if (AtLineEnd()) {
      SkipLineEnd();
      return;
    }
    const std::size_t begin = at_;
    for (;;) {
      const int column = static_cast<int>(record.cells.size()) + 1;
      std::string cell;
      if (at_ < text_.size() && text_[at_] == '"') {
        if (!ReadQuoted(record.line, column, cell)) return;
      } else {
        while (!AtLineEnd() && text_[at_] != separator_) {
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
      if (text_[at_] != separator_) {
        Problem(record.line, column, "text after the closing quote");
        SkipLine();
        return;
      }
      ++at_;
    }
    record.source = text_.substr(begin, at_ - begin);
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
      if (const std::size_t end = LineEndAt(text_, at_); end != 0) {
        cell += text_.substr(at_, end);
        at_ += end;
        ++line_;
        continue;
      }
      const char c = text_[at_++];
      if (c == '"') {
        if (at_ < text_.size() && text_[at_] == '"') {
          cell += '"';
          ++at_;
          continue;
        }
        return true;
      }
      cell += c;
    }
  }

  void Problem(int line, int column, std::string message) {
    out_.problems.push_back({line, column, std::move(message)});
  }

  std::string_view text_;
  char separator_;
  std::size_t at_ = 0;
  int line_ = 1;
  CsvRecords out_;
};

}  // namespace

CsvRecords ReadCsv(std::string_view text, char separator) {
  return Reader(text, separator).ReadAll();
}

std::string SeparatorsOfFirstLine(std::string_view text) {
  std::size_t at = 0;
  while (LineEndAt(text, at) != 0) at += LineEndAt(text, at);
  std::string found;
  bool quoted = false;
  for (; at < text.size() && (quoted || LineEndAt(text, at) == 0); ++at) {
    if (text[at] == '"') quoted = !quoted;
    if (!quoted && kSeparators.find(text[at]) != std::string_view::npos &&
        found.find(text[at]) == std::string::npos) {
      found += text[at];
    }
  }
  return found;
}

bool HasTsvEscapes(std::string_view text) {
  if (text.find('"') != std::string_view::npos) return false;
  bool any = false;
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    const std::size_t run = text.find_first_not_of('\\', at);
    const std::size_t length = (run == std::string_view::npos ? text.size() : run) - at;
    if (length % 2 != 0) return false;
    any = true;
    at += length;
  }
  return any;
}

std::string WithoutTsvEscapes(std::string_view cell) {
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      out += cell[i];
      continue;
    }
    const char next = cell[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

}  // namespace ship
