/*
 * Reads separated text record by record, and finds out which separators and escapes a text uses.
 * CsvReader keeps its position in at_ and the current line in line_. Next skips empty lines,
 * gathers cells up to a line end outside quotes, and returns true even for a record with a
 * problem, so the caller has to look at problem. After Fail the reader has passed the rest of the
 * line and can go on.
 */
#include "ship/mods/csv_reader.h"

#include "ship/mods/patch_text.h"

namespace ship {

bool CsvReader::AtLineEnd() const {
  return at_ >= text_.size() || LineEndAt(text_, at_) != 0;
}

void CsvReader::SkipLineEnd() {
  at_ += LineEndAt(text_, at_);
  ++line_;
}

void CsvReader::SkipLine() {
  while (!AtLineEnd()) ++at_;
  SkipLineEnd();
}

void CsvReader::Fail(CsvRecord& record, std::string message) {
  // cell_count holds the finished cells, so one more is the number of the cell at fault, counted
  // from 1.
  record.problem =
      CsvProblem{record.line, static_cast<int>(record.cell_count) + 1, std::move(message)};
  SkipLine();
}

bool CsvReader::Next(CsvRecord& record) {
  while (at_ < text_.size() && LineEndAt(text_, at_) != 0) SkipLineEnd();
  if (at_ >= text_.size()) return false;
  record.line = line_;
  record.cells.clear();
  record.quoted.clear();
  record.cell_count = 0;
  record.problem.reset();
  const std::size_t begin = at_;
  for (;;) {
    std::string cell;
    const bool quoted = at_ < text_.size() && text_[at_] == '"';
    if (quoted) {
      if (!ReadQuoted(record, cell)) return true;
    } else {
      const std::size_t cell_begin = at_;
      while (!AtLineEnd() && text_[at_] != separator_) {
        if (text_[at_] == '"') {
          Fail(record, "a quote inside a cell that does not begin with one");
          return true;
        }
        ++at_;
      }
      cell.assign(text_.substr(cell_begin, at_ - cell_begin));
    }
    // Cells past keep_ are still checked and counted, only not stored.
    if (record.cells.size() < keep_) {
      record.cells.push_back(std::move(cell));
      record.quoted.push_back(quoted);
    }
    if (!AtLineEnd() && text_[at_] != separator_) {
      Fail(record, "text after the closing quote");
      return true;
    }
    // Raised only after the check above, so that Fail names this cell and not the next.
    ++record.cell_count;
    if (AtLineEnd()) break;
    // After a separator the loop reads one more cell even at the line's end: "a;" with separator ;
    // has two.
    ++at_;
  }
  record.source = text_.substr(begin, at_ - begin);
  SkipLineEnd();
  return true;
}

// From the opening quote to just after the closing one; the text between quotes is taken a
// piece at a time, so that a long cell is copied once.
bool CsvReader::ReadQuoted(CsvRecord& record, std::string& cell) {
  ++at_;
  for (;;) {
    const std::size_t quote = text_.find('"', at_);
    const std::size_t end = quote == std::string_view::npos ? text_.size() : quote;
    // Line ends inside quotes count too; stepping over the whole of one counts it once, even if it
    // is longer than one character.
    for (std::size_t i = at_; i < end;) {
      const std::size_t line_end = LineEndAt(text_, i);
      line_ += line_end != 0 ? 1 : 0;
      i += line_end != 0 ? line_end : 1;
    }
    cell.append(text_.substr(at_, end - at_));
    at_ = end;
    if (quote == std::string_view::npos) {
      record.problem = CsvProblem{record.line, static_cast<int>(record.cell_count) + 1,
                                  "a quote that is never closed"};
      return false;
    }
    ++at_;
    // A doubled quote stands for one: "a""b" gives a, then a quote, then b.
    if (at_ < text_.size() && text_[at_] == '"') {
      cell += '"';
      ++at_;
      continue;
    }
    return true;
  }
}

std::optional<std::size_t> CellCount(std::string_view line, char separator) {
  CsvReader reader(line, separator);
  reader.KeepCells(0);
  CsvRecord record;
  if (!reader.Next(record) || record.problem) return std::nullopt;
  CsvRecord more;
  if (reader.Next(more)) return std::nullopt;
  return record.cell_count;
}
std::string SeparatorsOfFirstLine(std::string_view text) {
  std::size_t at = 0;
  while (LineEndAt(text, at) != 0) at += LineEndAt(text, at);
  std::string found;
  bool quoted = false;
  for (; at < text.size() && (quoted || LineEndAt(text, at) == 0); ++at) {
    // A doubled quote flips this twice and so changes nothing.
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
    const bool escape_after = run != std::string_view::npos &&
                              std::string_view("tnr").find(text[run]) != std::string_view::npos;
    // Pairs stand for backslashes, so an odd run has one left over, which must start \t, \n or \r;
    // a single run that doesn't settles it for the whole text.
    if (length % 2 != 0 && !escape_after) return false;
    any = true;
    at += length;
  }
  return any;
}

std::string WithoutTsvEscapes(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\' || i + 1 == cell.size()) {
      out += cell[i];
      continue;
    }
    // Taking the next character along keeps a pair together: \\t gives a backslash and a t, not a
    // tab.
    const char next = cell[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

}  // namespace ship
