/*
 * Turns the bytes a program writes to its terminal into a screen that tests can question, with
 * libvterm doing the parsing. Feed passes whole characters to libvterm, which during that write
 * calls VtCallbacks to record terminal properties and to append its answers to replies_.
 * TrackModes must run after the write, because ModeSequence replaces an answer that libvterm has
 * by then put there. At reads libvterm's cells when called, and RowText, Contains and Dump build
 * on it, so nothing here caches the screen.
 */
#include "tests/harness/vt_screen.h"

#include <vterm.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "runtime/base/cp437.h"
#include "runtime/base/utf8.h"

namespace harness {
namespace {

// ANSI counts red as 1 and blue as 4, the palette the other way round.
int PaletteColour(const VTermColor& colour, bool is_default) {
  // Tested first: a default colour also carries an ordinary colour value, which would otherwise be
  // reported in its place.
  if (is_default) return kDefaultColour;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return kOtherColour;
  const int ansi = colour.indexed.idx;
  // Swaps bits 0 and 2 and keeps bits 1 and 3: ANSI 1 becomes 4, and 12 (0b1100) becomes 8 | 1 =
  // 9.
  return (ansi & 0b1010) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
}

// How much of `bytes` ends with whole characters: all but the start of one cut short at its end.
std::size_t CompleteUtf8Length(std::string_view bytes) {
  constexpr std::size_t kLongestStart = 3;  // a 4-byte character less its last byte
  // Steps back over continuation bytes to the last lead byte. For "a\xe2\x94" that is at index 1,
  // and its character is incomplete, so 1 is returned. Three continuation bytes in a row end the
  // search, and malformed input goes on to libvterm instead of being held back.
  for (std::size_t back = 1; back <= std::min(kLongestStart, bytes.size()); ++back) {
    const std::size_t at = bytes.size() - back;
    if ((static_cast<unsigned char>(bytes[at]) & 0xc0) == 0x80) continue;  // a continuation
    const bool cut = rt::DecodeUtf8(bytes.substr(at)).status == rt::Utf8Step::Status::Incomplete;
    return cut ? at : bytes.size();
  }
  return bytes.size();
}

}  // namespace

// Outside the unnamed namespace, since the friend declaration in VtScreen names
// harness::VtCallbacks.
struct VtCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtScreen*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursor_visible_ = value->boolean;
        break;
      case VTERM_PROP_ALTSCREEN:
        self->alternate_screen_ = value->boolean;
        break;
      case VTERM_PROP_MOUSE:
        self->mouse_mode_ = value->number;
        break;
      default:
        break;
    }
    // Zero would tell libvterm that the property was refused, so those not recorded here are
    // accepted too.
    return 1;
  }
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<VtScreen*>(user)->replies_.append(bytes, length);
  }
};

namespace {
// libvterm keeps a pointer to this table, so it must outlive every screen.
const VTermScreenCallbacks kScreenCallbacks = {
    .settermprop = VtCallbacks::SetTermProp,
};
}  // namespace

VtScreen::VtScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  if (vt_ == nullptr) throw std::runtime_error("libvterm cannot make a terminal");
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, VtCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Without this libvterm refuses the switch to the alternate screen, and alternate_screen_ would
  // stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
  vterm_free(vt_);
}

void VtScreen::Feed(std::string_view bytes) {
  // A read of the terminal may end inside a character, and libvterm takes a character cut between
  // two writes for two bad ones: its first bytes wait for the rest.
  std::string whole = std::exchange(unfinished_character_, {});
  whole += bytes;
  const std::size_t complete = CompleteUtf8Length(whole);
  unfinished_character_ = whole.substr(complete);
  vterm_input_write(vt_, whole.data(), complete);
  vterm_screen_flush_damage(screen_);
  // Gets only the new bytes: `whole` may begin with some that an earlier Feed has already passed
  // on.
  if (!extra_modes_.empty()) TrackModes(bytes);
}

void VtScreen::AddMode(const ExtraMode& mode) {
  extra_modes_[mode.number] = mode;
}

std::optional<bool> VtScreen::Mode(int number) const {
  const auto found = extra_modes_.find(number);
  if (found == extra_modes_.end()) return std::nullopt;
  return found->second.set;
}

// An empty sequence_ means that no escape sequence is open. ESC [ ? 9 h collects five bytes, of
// which ModeSequence gets "?9" and the final 'h'. An ESC starts afresh even inside an open
// sequence.
void VtScreen::TrackModes(std::string_view bytes) {
  constexpr std::size_t kLongest = 64;  // longer ones are none of ours
  for (const char byte : bytes) {
    if (byte == '\x1b') {
      sequence_ = "\x1b";
      continue;
    }
    if (sequence_.empty()) continue;
    sequence_ += byte;
    // Settled by length, because '[' itself lies in the range of final bytes tested next.
    if (sequence_.size() == 2 && byte != '[') {
      sequence_.clear();
    } else if (sequence_.size() > 2 && byte >= 0x40 && byte <= 0x7e) {
      ModeSequence(std::string_view(sequence_).substr(2, sequence_.size() - 3), byte);
      sequence_.clear();
    } else if (sequence_.size() > kLongest) {
      sequence_.clear();
    }
  }
}

void VtScreen::ModeSequence(std::string_view parameters, char final) {
  if (parameters.empty() || parameters[0] != '?') return;
  parameters.remove_prefix(1);
  const bool query = final == 'p' && !parameters.empty() && parameters.back() == '$';
  if (query) parameters.remove_suffix(1);
  if (!query && final != 'h' && final != 'l') return;
  while (!parameters.empty()) {
    int number = 0;
    const auto [end, error] =
        std::from_chars(parameters.data(), parameters.data() + parameters.size(), number);
    // A missing, malformed or overflowing number ends the work, but modes earlier in the list keep
    // their change.
    if (error != std::errc()) return;
    parameters.remove_prefix(static_cast<std::size_t>(end - parameters.data()));
    if (!parameters.empty()) {
      if (parameters[0] != ';') return;
      parameters.remove_prefix(1);
    }
    const auto found = extra_modes_.find(number);
    if (found == extra_modes_.end()) continue;
    ExtraMode& mode = found->second;
    if (!query) {
      mode.set = final == 'h';
      continue;
    }
    // libvterm has answered already, that it does not know the mode: this terminal's own
    // answer, or none, stands in its place.
    const std::string unknown = "\x1b[?" + std::to_string(number) + ";0$y";
    if (const auto at = replies_.find(unknown); at != std::string::npos)
      replies_.erase(at, unknown.size());
    // A set mode 9 answers ESC [ ? 9 ; 1 $ y, a reset one has 2 in place of the 1.
    if (mode.answers)
      replies_ += "\x1b[?" + std::to_string(number) + ';' + (mode.set ? '1' : '2') + "$y";
  }
}

void VtScreen::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

VtCell VtScreen::At(int column, int row) const {
  VTermScreenCell cell{};
  VtCell result;
  // Outside the screen the text stays empty, which tells such a cell from a blank one, whose text
  // is " ".
  if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell)) return result;
  result.text.clear();
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    rt::AppendUtf8(result.text, cell.chars[i]);
  if (result.text.empty()) result.text = " ";
  result.fg = PaletteColour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.bg = PaletteColour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  result.bold = cell.attrs.bold;
  result.reverse = cell.attrs.reverse;
  result.underline = cell.attrs.underline != 0;
  return result;
}

// Offsets in the result are bytes, not columns, once a glyph takes more than one byte.
std::string VtScreen::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) text += At(column, row).text;
  return text;
}

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool VtScreen::Contains(std::string_view text) const {
  for (int row = 0; row < rows_; ++row)
    if (RowText(row).find(text) != std::string::npos) return true;
  return false;
}

VtCursor VtScreen::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return {position.col, position.row, cursor_visible_};
}

// Leaves replies_ empty, so that no answer is handed out twice.
std::string VtScreen::TakeReplies() {
  return std::exchange(replies_, {});
}

std::string VtScreen::Dump() const {
  const VtCursor cursor = Cursor();
  std::string dump = "screen " + std::to_string(columns_) + 'x' + std::to_string(rows_) +
                     ", cursor at column " + std::to_string(cursor.column) + " row " +
                     std::to_string(cursor.row) + (cursor.visible ? " (shown)" : " (hidden)") +
                     (alternate_screen_ ? ", alternate screen" : ", normal screen") + ":\n";
  for (int row = 0; row < rows_; ++row) {
    const std::string number = std::to_string(row);
    // Pads row numbers to two places, as " 7" and "12"; the min keeps the unsigned subtraction
    // from wrapping at row 100 and beyond.
    dump += std::string(2 - std::min<std::size_t>(2, number.size()), ' ') + number + " |" +
            RowText(row) + "|\n";
  }
  return dump;
}

}  // namespace harness
