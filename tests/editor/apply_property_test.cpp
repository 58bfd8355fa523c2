// Random patches applied with --apply to sample files of every release: each run must change
// only the known bytes of each entry, and exactly as the rules give them, which this test states
// again apart from the program's code (the layout through EditorModel).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/editor/editor_model.h"
#include "tests/support/file_compare.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"
#include "tools/splitmix64.h"

namespace editor::testing {
namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr std::uint64_t kRuns = 60;
#else
constexpr std::uint64_t kRuns = 300;
#endif

constexpr ship::Release kReleases[EditorModel::kReleases] = {
    ship::Release::V1_0, ship::Release::V1_1, ship::Release::V1_1a};

// A column of the patch: a ship field by its box number, or a slot field.
struct Column {
  std::string name;
  int box;        // EditorModel's numbering of the Ship or the Weapons boxes
  int slot = -1;  // -1: a ship field
};

std::vector<Column> AllColumns() {
  const char* ship_names[] = {"ShortName",  "LongName", "EnginePower", "FwdShield",
                              "RearShield", "Hull",     "Speed",       "CPFileName"};
  const char* slot_names[] = {"XAxis", "YAxis", "ZAxis", "ProjCount"};
  std::vector<Column> columns;
  for (int box = 0; box < EditorModel::kShipBoxes; ++box) columns.push_back({ship_names[box], box});
  for (int slot = 0; slot < EditorModel::kSlots; ++slot) {
    for (int box = 0; box < EditorModel::kSlotBoxes; ++box) {
      columns.push_back({"Slot" + std::to_string(slot) + "." + slot_names[box], box, slot});
    }
  }
  return columns;
}

// Every number field takes what 16 bits hold, as the dump prints it.
constexpr int kLowest = -32768;
constexpr int kHighest = 32767;
bool IsName(const Column& column) {
  return column.slot < 0 && EditorModel::IsNameBox(column.box);
}

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : random_(seed) {}
  int Below(int n) { return static_cast<int>(random_.Next() % static_cast<std::uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  int Between(int low, int high) { return low + Below(high - low + 1); }

 private:
  tools::SplitMix64 random_;
};

// Bytes of a name and a cell that stands for each, written out by hand: printable ASCII as
// itself, a backslash doubled, \xHH in either case, and characters typed in a spreadsheet as the
// code page 437 bytes the editor stores for them.
struct Encoding {
  char byte;
  const char* cell;
};
constexpr Encoding kEncodings[] = {
    {'A', "A"},
    {'z', "z"},
    {'7', "7"},
    {' ', " "},
    {'~', "~"},
    {'"', "\""},
    {',', ","},
    {'\\', "\\\\"},
    {'\0', "\\x00"},
    {'\x1B', "\\x1b"},
    {'\x7F', "\\x7F"},
    {'\xFF', "\\xff"},
    {'\x82', "\xC3\xA9"},
    {'\x9C', "\xC2\xA3"},
    {'\xE1', "\xC3\x9F"},
    {'\x01', "\xE2\x98\xBA"},
    {'\xB0', "\xE2\x96\x91"},
    {'\xFF', "\xC2\xA0"},
    {'\x94', "\xC3\xB6"},
    {'\xE0', "\xCE\xB1"},
};

// Any bytes, each as \xhh: the present value of a name.
std::string AllHex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
  }
  return text;
}

// A whole number as spreadsheets and data tools write one.
std::string NumberAs(int form, int value) {
  const std::string digits = std::to_string(value);
  switch (form) {
    case 0:
      return (value >= 0 ? "+" : "") + digits;
    case 1:
      return " " + digits + " ";
    case 2:
      return digits + ".0";
    default:
      return digits;
  }
}

std::string Quoted(const std::string& cell) {
  std::string quoted = "\"";
  for (const char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

class RandomApply {
 public:
  explicit RandomApply(std::uint64_t seed) : dice_(seed), seed_(seed) {
    release_ = dice_.Below(EditorModel::kReleases);
    file_ = tools::SampleOverlay(kReleases[release_], seed);
    expected_ = file_;
  }

  // The patch, and what the file must hold after it.
  std::string MakePatch() {
    std::vector<Column> columns = AllColumns();
    Shuffle(columns);
    columns.resize(static_cast<std::size_t>(dice_.Between(1, static_cast<int>(columns.size()))));
    const int ship_at = dice_.Below(static_cast<int>(columns.size()) + 1);
    const bool crlf = dice_.OneIn(2);
    const bool quote_all = dice_.OneIn(3);
    const std::string end = crlf ? "\r\n" : "\n";

    std::vector<std::string> header;
    for (const Column& column : columns) header.push_back(column.name);
    header.insert(header.begin() + ship_at, "Ship");
    std::string csv = (dice_.OneIn(3) ? "\xEF\xBB\xBF" : "") + Row(header, quote_all) + end;

    std::vector<int> ships(EditorModel::kShips);
    for (int i = 0; i < EditorModel::kShips; ++i) ships[i] = i;
    Shuffle(ships);
    ships.resize(static_cast<std::size_t>(dice_.Between(0, EditorModel::kShips)));
    for (const int ship : ships) {
      std::vector<std::string> cells;
      for (const Column& column : columns) cells.push_back(Cell(ship, column));
      cells.insert(cells.begin() + ship_at, std::to_string(ship));
      csv += Row(cells, quote_all) + end;
    }
    return csv;
  }

  bool valid() const { return valid_; }
  const std::string& file() const { return file_; }
  // With any cell outside the rules, nothing is written.
  const std::string& expected() const { return valid_ ? expected_ : file_; }
  std::string What() const {
    return "seed " + std::to_string(seed_) + ", release " + std::to_string(release_);
  }

 private:
  template <class T>
  void Shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[static_cast<std::size_t>(dice_.Below(static_cast<int>(i)))]);
    }
  }

  static std::string Row(const std::vector<std::string>& cells, bool quote_all) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const bool quote = quote_all || cells[i].find_first_of(",\"") != std::string::npos;
      row += (i == 0 ? "" : ",") + (quote ? Quoted(cells[i]) : cells[i]);
    }
    return row;
  }

  std::int64_t Offset(int ship, const Column& column) const {
    return column.slot < 0 ? EditorModel::ShipFieldOffset(release_, ship, column.box)
                           : EditorModel::SlotFieldOffset(release_, ship, column.slot, column.box);
  }
  int Present(std::int64_t at) const {
    const auto low = static_cast<unsigned char>(file_[at]);
    const auto high = static_cast<unsigned char>(file_[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  }
  void Expect(std::int64_t at, const std::string& bytes) {
    expected_.replace(at, bytes.size(), bytes);
  }

  // An empty cell, the present value, a value the rules keep, or now and then one they do not.
  std::string Cell(int ship, const Column& column) {
    const std::int64_t at = Offset(ship, column);
    const int kind = dice_.Below(20);
    if (kind < 8) return "";
    if (IsName(column)) {
      const auto width = static_cast<std::size_t>(EditorModel::NameWidth(column.box));
      if (kind < 10) return AllHex(file_.substr(at, width));
      std::string bytes;
      std::string cell;
      const std::size_t length = kind == 19 ? width + 1 : 1 + dice_.Below(static_cast<int>(width));
      for (std::size_t i = 0; i < length; ++i) {
        const Encoding& encoding = kEncodings[dice_.Below(static_cast<int>(std::size(kEncodings)))];
        bytes += encoding.byte;
        cell += encoding.cell;
      }
      if (length > width) {
        valid_ = false;
      } else {
        Expect(at, bytes + std::string(width - length, ' '));
      }
      return cell;
    }
    const int present = Present(at);
    if (kind < 10) return NumberAs(dice_.Below(4), present);
    if (kind == 19) {
      valid_ = false;
      if (dice_.OneIn(4)) return std::to_string(present) + ".5";
      return std::to_string(dice_.OneIn(2) ? kLowest - 1 : kHighest + 1);
    }
    const int value =
        dice_.OneIn(8) ? (dice_.OneIn(2) ? kLowest : kHighest) : dice_.Between(kLowest, kHighest);
    Expect(at, {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)});
    return NumberAs(dice_.Below(4), value);
  }

  Dice dice_;
  std::uint64_t seed_;
  int release_;
  std::string file_;
  std::string expected_;
  bool valid_ = true;
};

TEST(ApplyProperty, RandomPatchesChangeOnlyTheFieldsAndExactlyAsTheRulesGive) {
  int written = 0;
  int refused = 0;
  for (std::uint64_t seed = 1; seed <= kRuns; ++seed) {
    RandomApply apply(seed);
    const std::string csv = apply.MakePatch();
    tests::ScratchFolder folder;
    folder.Write("FLIGHT.OVL", apply.file());
    folder.Write("mod.csv", csv);
    const tests::ProgramRun run =
        tests::RunProgram(EDITOR_PROGRAM, {"--apply", "mod.csv"}, folder.path());
    ASSERT_EQ(run.exit_code, apply.valid() ? 0 : 1) << apply.What() << "\n" << run.err << csv;
    ASSERT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), apply.expected()), "")
        << apply.What() << "\n"
        << csv;
    (apply.valid() ? written : refused) += 1;
  }
  ::testing::Test::RecordProperty("written", std::to_string(written));
  ::testing::Test::RecordProperty("refused", std::to_string(refused));
  EXPECT_GT(refused, 0) << "the runs should hold some patches outside the rules";
  EXPECT_GT(written, 0);
}

}  // namespace
}  // namespace editor::testing
