// The command line of a korvex subcommand: GNU long options (--opt VALUE
// and --opt=VALUE), the options every subcommand shares, and number
// parsing that refuses what is not a number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvx::cli {

// The options every subcommand takes (those that do not apply to one are
// refused by it, not here).
struct CommonOptions {
  std::vector<std::string> devices;  // --device PATH, in order
  int diskIndex = -1;                // --disk N: the disk table's number
  bool json = false;                 // --json
  bool quiet = false;                // --quiet: no progress on standard error
  bool help = false;                 // --help
};

// One option of a subcommand beside the common ones.
struct OptionSpec {
  const char* name;  // without the dashes
  bool takesValue;
};

struct ParsedArgs {
  CommonOptions common;
  // The subcommand's own options as given: name and value ("" without one).
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;

  // The value of the last --name given, if any.
  std::optional<std::string> Value(std::string_view name) const;
  bool Has(std::string_view name) const;
};

// Parses a subcommand's arguments (argv[0] is the subcommand's name). On a
// malformed line, prints "korvex NAME: what is wrong" and the usage to
// standard error and returns nothing (exit status 2).
std::optional<ParsedArgs> ParseArgs(std::string_view command, int argc, char** argv,
                                    std::span<const OptionSpec> own, std::string_view usage);

// ParseArgs for a subcommand's run: --help is answered (usage and help on
// standard output) and operands are refused unless takesOperands; then no
// arguments are returned and status says how the command ends (0 after
// the help, 2 on a malformed line).
std::optional<ParsedArgs> ParseCommand(std::string_view command, int argc, char** argv,
                                       std::span<const OptionSpec> own, std::string_view usage,
                                       std::string_view help, bool takesOperands, int& status);

// A whole decimal number in [min, max], as a person types it: no sign
// unless min is negative, no decimal point or comma, no trailing text.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max);

// Prints "korvex NAME: message" and "usage: ..." to standard error; returns
// the usage exit status.
int UsageError(std::string_view command, std::string_view message, std::string_view usage);

}  // namespace kvx::cli
