#include "cli/cli_options.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>

#include "jobs/exit_status.h"
#include "platform/state_dir.h"

namespace kvx::cli {

namespace {

// getopt_long's codes of the common options; a subcommand's own options
// take kOwnBase + their index.
enum : int { kDevice = 1000, kDisk, kJson, kQuiet, kHelp, kStateDir, kOwnBase = 2000 };

}  // namespace

std::optional<std::string> ParsedArgs::Value(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

bool ParsedArgs::Has(std::string_view name) const { return Value(name).has_value(); }

int UsageError(std::string_view command, std::string_view message, std::string_view usage) {
  std::fprintf(stderr, "korvex %.*s: %.*s\nusage: %.*s\n", static_cast<int>(command.size()),
               command.data(), static_cast<int>(message.size()), message.data(),
               static_cast<int>(usage.size()), usage.data());
  return kExitUsage;
}

std::optional<ParsedArgs> ParseCommand(std::string_view command, int argc, char** argv,
                                       std::span<const OptionSpec> own, std::string_view usage,
                                       std::string_view help, bool takesOperands, int& status) {
  status = kExitUsage;
  std::optional<ParsedArgs> args = ParseArgs(command, argc, argv, own, usage);
  if (!args) return std::nullopt;
  if (args->common.help) {
    const std::string text = "usage: " + std::string(usage) + "\n\n" + std::string(help);
    status = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                     std::fflush(stdout) == 0
                 ? kExitDone
                 : kExitFailed;
    return std::nullopt;
  }
  if (!takesOperands && !args->operands.empty()) {
    UsageError(command, "unexpected " + args->operands[0], usage);
    return std::nullopt;
  }
  status = kExitDone;
  return args;
}

std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
  if (text.empty() || (text.front() == '-' && min >= 0) || text.front() == '+') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<ParsedArgs> ParseArgs(std::string_view command, int argc, char** argv,
                                    std::span<const OptionSpec> own, std::string_view usage) {
  std::vector<option> longOptions = {
      {"device", required_argument, nullptr, kDevice}, {"disk", required_argument, nullptr, kDisk},
      {"json", no_argument, nullptr, kJson},           {"quiet", no_argument, nullptr, kQuiet},
      {"help", no_argument, nullptr, kHelp},           {"state-dir", required_argument, nullptr, kStateDir},
  };
  for (size_t k = 0; k < own.size(); ++k)
    longOptions.push_back({own[k].name, own[k].takesValue ? required_argument : no_argument,
                           nullptr, kOwnBase + static_cast<int>(k)});
  longOptions.push_back({nullptr, 0, nullptr, 0});

  ParsedArgs parsed;
  // getopt keeps its state in globals: every parse starts afresh, and
  // reports its errors through us ("-": operands in place, ":": a missing
  // value told apart from an unknown option).
  optind = 0;
  opterr = 0;
  for (;;) {
    int index = -1;
    const int code = getopt_long(argc, argv, "-:", longOptions.data(), &index);
    if (code == -1) break;
    if (code == 1) {
      parsed.operands.emplace_back(optarg);
      continue;
    }
    if (code == '?' || code == ':') {
      const std::string given = argv[optind - 1] ? argv[optind - 1] : "";
      const std::string what = code == ':' ? given + " needs a value" : "unknown option " + given;
      UsageError(command, what, usage);
      return std::nullopt;
    }
    switch (code) {
      case kDevice:
        parsed.common.devices.emplace_back(optarg);
        break;
      case kDisk: {
        const auto n = ParseInteger(optarg, 0, 1 << 20);
        if (!n) {
          UsageError(command, std::string("--disk needs a disk number from 0, not \"") + optarg + "\"",
                     usage);
          return std::nullopt;
        }
        parsed.common.diskIndex = static_cast<int>(*n);
        break;
      }
      case kJson:
        parsed.common.json = true;
        break;
      case kQuiet:
        parsed.common.quiet = true;
        break;
      case kHelp:
        parsed.common.help = true;
        break;
      case kStateDir:
        if (!UseStateDir(optarg)) {
          UsageError(command, "--state-dir names no folder", usage);
          return std::nullopt;
        }
        break;
      default:
        parsed.options.emplace_back(own[static_cast<size_t>(code - kOwnBase)].name,
                                    optarg ? optarg : "");
    }
  }
  return parsed;
}

}  // namespace kvx::cli
