/*
 * Turns the arguments into a CommandLine or the first usage error, guided by one table of modes
 * and one of switches. A single pass sorts each argument into operand, end marker, mode or switch.
 * Switches and operands are held back until the pass ends, because the mode they belong to may
 * come after them. Then the switches are checked against the mode, the operands are counted, and
 * last they are placed by position.
 */
#include "app/command_line.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace app {

namespace {

// A mode and the operands it takes, in order: the first `required` of them must be given.
struct ModeOption {
  std::string_view option;  // empty for the editor, which no option names
  Mode mode;
  int required;
  int most;
};

// The editor's row must stay first: ParseCommandLine starts from kModes[0] and takes any other row
// to mean that a mode was already named.
constexpr ModeOption kModes[] = {
    {"", Mode::Edit, 0, 1},
    {"--dump", Mode::Dump, 0, 1},
    {"--diff", Mode::Diff, 2, 2},
    {"--apply", Mode::Apply, 1, 2},
    {"--revert", Mode::Revert, 1, 2},
    {"--help", Mode::Help, 0, 0},
    {"--version", Mode::Version, 0, 0},
};

// The short forms of options, as most programs take them.
constexpr std::pair<std::string_view, std::string_view> kShortForms[] = {
    {"-h", "--help"},
    {"-V", "--version"},
};

// The view returned points into a literal or into the caller's string, so it must not outlive the
// argument.
std::string_view LongForm(std::string_view option) {
  for (const auto& [short_form, long_form] : kShortForms) {
    if (option == short_form) return long_form;
  }
  return option;
}

// One bit for each mode, at its enum value: Apply is 3 and Revert is 4, so the two together give 8
// + 16 = 24.
constexpr unsigned Modes(std::initializer_list<Mode> modes) {
  unsigned bits = 0;
  for (const Mode mode : modes) bits |= 1u << static_cast<unsigned>(mode);
  return bits;
}

// A switch, and the modes it goes with.
struct Flag {
  std::string_view option;
  bool CommandLine::*member;
  unsigned modes;  // Modes()
};

constexpr Flag kFlags[] = {
    {"--dry-run", &CommandLine::dry_run, Modes({Mode::Apply, Mode::Revert})},
    {"--no-backup", &CommandLine::no_backup, Modes({Mode::Edit, Mode::Apply})},
    {"--no-mouse", &CommandLine::no_mouse, Modes({Mode::Edit})},
    {"--keep-file", &CommandLine::keep_file, Modes({Mode::Apply, Mode::Revert})},
};

// Indexes without a check, so the operand count must have been held against kModes before: Diff
// has exactly two by then, Apply and Revert at least one. A path left out stays nullopt.
void TakeOperands(CommandLine& line, const std::vector<std::string>& operands) {
  switch (line.mode) {
    case Mode::Edit:
    case Mode::Dump:
      if (!operands.empty()) line.path = operands[0];
      break;
    case Mode::Diff:
      line.before = operands[0];
      line.after = operands[1];
      break;
    case Mode::Apply:
    case Mode::Revert:
      line.patch = operands[0];
      if (operands.size() > 1) line.path = operands[1];
      break;
    case Mode::Help:
    case Mode::Version:
      break;
  }
}

}  // namespace

std::variant<CommandLine, UsageError> ParseCommandLine(const std::vector<std::string>& arguments) {
  const ModeOption* mode = &kModes[0];
  std::vector<const Flag*> flags;
  std::vector<std::string> operands;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    const std::string_view option = LongForm(argument);
    // A lone "-" is an operand, which is how standard input is named as the CSV. After "--" even
    // "--dump" is taken as a path.
    if (options_ended || argument == "-" || !argument.starts_with('-')) {
      operands.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (const auto* named = std::find_if(
                   std::begin(kModes), std::end(kModes),
                   [&](const ModeOption& m) { return !m.option.empty() && m.option == option; });
               named != std::end(kModes)) {
      // This also refuses one mode given twice, such as "--dump --dump".
      if (mode != &kModes[0]) {
        return UsageError{std::string(mode->option) + " and " + argument + " cannot be combined"};
      }
      mode = named;
    } else if (const auto* flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                               [&](const Flag& f) { return f.option == option; });
               flag != std::end(kFlags)) {
      flags.push_back(flag);
    } else {
      return UsageError{"unknown option " + argument};
    }
  }

  CommandLine line{.mode = mode->mode};
  for (const Flag* flag : flags) {
    // For "--apply mod.csv --no-mouse" the switch holds bit 1 (Edit) and the mode is bit 8
    // (Apply); 1 & 8 is 0, so it is refused.
    if ((flag->modes & Modes({mode->mode})) == 0) {
      return UsageError{
          std::string(flag->option) + " does not go with " +
          (mode->option.empty() ? std::string("the editor") : std::string(mode->option))};
    }
    line.*(flag->member) = true;
  }
  const auto count = static_cast<int>(operands.size());
  if (count < mode->required || count > mode->most) {
    const std::string what = mode->option.empty() ? "the editor" : std::string(mode->option);
    return UsageError{count < mode->required ? what + " needs more operands"
                                             : "too many operands for " + what};
  }
  TakeOperands(line, operands);
  return line;
}

}  // namespace app
