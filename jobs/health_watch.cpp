#include "jobs/health_watch.h"

#include <algorithm>

namespace kvx {
namespace {

constexpr std::string_view kStateHeader = "korvex-watch-state 1";
constexpr std::string_view kNoTemperature = "-";
// One id per kind of entry, so that journalctl MESSAGE_ID=... finds them all.
constexpr const char* kVerdictMessageId = "69ff858283f84fa6bce4c318f215a73f";
constexpr const char* kTemperatureMessageId = "bdd200311c984c35b5600bdb402cbe03";

// A key is the rest of a line: no line break may end it early.
std::string OneLine(std::string text) {
  std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, '?');
  return text;
}

std::string TemperatureState(int celsius, int criticalCelsius) {
  // The tray's rule: at the critical temperature the drive is critical.
  return celsius >= criticalCelsius ? "critical" : "normal";
}

HealthChange ChangeOf(HealthChangeKind kind, const DiskMetrics& disk, std::string oldState,
                      std::string newState, int criticalCelsius) {
  return {kind,
          disk.drive.devicePath,
          disk.drive.model,
          disk.drive.serial,
          std::move(oldState),
          std::move(newState),
          disk.health.temperatureCelsius,
          criticalCelsius};
}

std::string DiskName(const HealthChange& change) {
  std::string name = "Disk " + change.device;
  if (!change.model.empty() || !change.serial.empty())
    name += " (" + change.model + (change.serial.empty() ? "" : ", serial " + change.serial) + ")";
  return name;
}

std::string Message(const HealthChange& change) {
  if (change.kind == HealthChangeKind::kVerdict)
    return DiskName(change) + ": health verdict changed from " + change.oldState + " to " +
           change.newState;
  const std::string now = change.temperatureCelsius
                              ? std::to_string(*change.temperatureCelsius) + " °C"
                              : std::string("unknown");
  const std::string critical = std::to_string(change.criticalCelsius) + " °C";
  return DiskName(change) + ": temperature " + now +
         (change.newState == "critical" ? " reached the critical " + critical
                                        : " is below the critical " + critical + " again");
}

}  // namespace

std::string WatchKey(const DriveRecord& drive) {
  if (drive.serial.empty()) return OneLine("device=" + drive.devicePath);
  return OneLine("model=" + drive.model + " serial=" + drive.serial);
}

WatchStep WatchRun(const WatchState& before, const std::vector<DiskMetrics>& disks,
                   int criticalCelsius) {
  WatchStep step{before, {}};
  for (const DiskMetrics& disk : disks) {
    if (!disk.readable) continue;
    WatchedState now{VerdictName(disk.health.verdict), {}};
    const auto found = step.state.find(WatchKey(disk.drive));
    const WatchedState* last = found == step.state.end() ? nullptr : &found->second;
    if (disk.health.temperatureCelsius)
      now.temperature = TemperatureState(*disk.health.temperatureCelsius, criticalCelsius);
    else if (last)
      now.temperature = last->temperature;
    if (last && last->verdict != now.verdict)
      step.changes.push_back(
          ChangeOf(HealthChangeKind::kVerdict, disk, last->verdict, now.verdict, criticalCelsius));
    // A first reading is no crossing: there was no side to cross from.
    if (last && !last->temperature.empty() && last->temperature != now.temperature)
      step.changes.push_back(ChangeOf(HealthChangeKind::kTemperature, disk, last->temperature,
                                      now.temperature, criticalCelsius));
    step.state[WatchKey(disk.drive)] = now;
  }
  return step;
}

std::string FormatWatchState(const WatchState& state) {
  std::string text(kStateHeader);
  text += '\n';
  for (const auto& [key, disk] : state)
    text += disk.verdict + ' ' +
            (disk.temperature.empty() ? std::string(kNoTemperature) : disk.temperature) + ' ' +
            key + '\n';
  return text;
}

std::optional<WatchState> ParseWatchState(std::string_view text) {
  const size_t headerEnd = text.find('\n');
  if (text.substr(0, headerEnd) != kStateHeader) return std::nullopt;
  WatchState state;
  size_t at = headerEnd;
  while (at != std::string_view::npos && at + 1 < text.size()) {
    const size_t begin = at + 1;
    at = text.find('\n', begin);
    const std::string_view line = text.substr(begin, at == std::string_view::npos ? at : at - begin);
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || first == 0 || second == first + 1 ||
        second + 1 >= line.size())
      continue;
    const std::string_view temperature = line.substr(first + 1, second - first - 1);
    state[std::string(line.substr(second + 1))] = {
        std::string(line.substr(0, first)),
        temperature == kNoTemperature ? std::string() : std::string(temperature)};
  }
  return state;
}

std::vector<std::string> JournalFields(const HealthChange& change) {
  const bool verdict = change.kind == HealthChangeKind::kVerdict;
  std::vector<std::string> fields = {
      "MESSAGE=" + Message(change),
      "PRIORITY=4",  // warning, as a drive's own alarms are logged
      "SYSLOG_IDENTIFIER=korvex",
      std::string("MESSAGE_ID=") + (verdict ? kVerdictMessageId : kTemperatureMessageId),
      std::string("KORVEX_EVENT=") + (verdict ? "verdict" : "temperature"),
      "KORVEX_DEVICE=" + change.device,
      "KORVEX_MODEL=" + change.model,
      "KORVEX_SERIAL=" + change.serial,
      "KORVEX_OLD_STATE=" + change.oldState,
      "KORVEX_NEW_STATE=" + change.newState,
  };
  if (change.temperatureCelsius)
    fields.push_back("KORVEX_TEMPERATURE_CELSIUS=" + std::to_string(*change.temperatureCelsius));
  if (!verdict) fields.push_back("KORVEX_CRITICAL_CELSIUS=" + std::to_string(change.criticalCelsius));
  return fields;
}

}  // namespace kvx
