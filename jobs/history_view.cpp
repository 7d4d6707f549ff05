#include "jobs/history_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <set>

#include "disk/smart.h"
#include "jobs/benchmark_report.h"
#include "text/fill_text.h"

namespace kvx {

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;
// The time axis's label steps, the shortest that fits wins.
constexpr int64_t kTimeSteps[] = {kHour,   2 * kHour, 3 * kHour, 6 * kHour, 12 * kHour,
                                  kDay,    2 * kDay,  7 * kDay,  14 * kDay, 28 * kDay,
                                  91 * kDay, 182 * kDay, 364 * kDay};
constexpr int kPositionSteps[] = {10, 20, 25, 50, 100};
constexpr int kLayoutGap = 4;
constexpr int kFaintestAlpha = 40;
constexpr int kFaintAlpha = 120;

double Seconds(HistoryClock::time_point at) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count());
}

std::tm LocalTime(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

std::string TimeText(int64_t seconds, const char* format) {
  const std::tm local = LocalTime(seconds);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::string WholeText(double value) { return std::to_string(std::llround(value)); }

// The smallest step of 1, 2 or 5 times a power of ten (at least 1: the
// values are whole numbers) that spans low to high in maxTicks ticks.
double LinearStep(double low, double high, int maxTicks) {
  for (double magnitude = 1;; magnitude *= 10)
    for (const double mantissa : {1.0, 2.0, 5.0}) {
      const double step = mantissa * magnitude;
      if (std::ceil(high / step) - std::floor(low / step) <= maxTicks - 1) return step;
    }
}

// Ticks at that step from a multiple below low to one above high, which
// become the axis's ends.
std::vector<AxisTick> LinearTicks(double& low, double& high, int maxTicks) {
  if (high <= low) high = low + 1;
  const double step = LinearStep(low, high, maxTicks);
  low = std::floor(low / step) * step;
  high = std::ceil(high / step) * step;
  std::vector<AxisTick> ticks;
  for (double v = low; v <= high + step / 2; v += step) ticks.push_back({v, WholeText(v)});
  return ticks;
}

// Local midnights, hours or weeks between low and high; a tick at midnight
// names its date.
std::vector<AxisTick> TimeTicks(double low, double high, int maxTicks) {
  const auto offset = [](int64_t t) { return static_cast<int64_t>(LocalTime(t).tm_gmtoff); };
  const int64_t first = static_cast<int64_t>(std::ceil(low));
  const int64_t last = static_cast<int64_t>(std::floor(high));
  std::vector<AxisTick> ticks;
  for (const int64_t step : kTimeSteps) {
    ticks.clear();
    const int64_t startK = (first + offset(first) + step - 1) / step;
    for (int64_t k = startK; ; ++k) {
      const int64_t t = k * step - offset(k * step);
      if (t > last) break;
      if (t < first) continue;
      const std::tm local = LocalTime(t);
      const bool midnight = local.tm_hour == 0 && local.tm_min == 0;
      ticks.push_back({static_cast<double>(t), TimeText(t, step >= kDay || midnight ? "%m-%d" : "%H:%M")});
      if (static_cast<int>(ticks.size()) > maxTicks) break;
    }
    if (static_cast<int>(ticks.size()) <= maxTicks) break;
  }
  return ticks;
}

std::vector<AxisTick> PositionTicks(int maxTicks) {
  std::vector<AxisTick> ticks;
  for (const int step : kPositionSteps) {
    if (100 / step + 1 > maxTicks && step != 100) continue;
    for (int p = 0; p <= 100; p += step)
      ticks.push_back({static_cast<double>(p), std::to_string(p) + (p == 100 ? "%" : "")});
    break;
  }
  return ticks;
}

// The benchmark chart's scale: labelled lines from the top down, as many as fit.
std::vector<AxisTick> RateTicks(double maxKBps, double& high, int maxTicks) {
  const RateScale scale = ComputeRateScale(static_cast<int64_t>(std::ceil(maxKBps)));
  high = static_cast<double>(scale.scaleMaxKBps);
  const std::vector<std::string> labels = RateLabels(scale);
  const size_t every = (labels.size() + maxTicks - 1) / maxTicks;
  std::vector<AxisTick> ticks;
  for (size_t k = 0; k < labels.size(); k += every) {
    const int j = static_cast<int>(2 * k);
    ticks.push_back({high * (scale.gridLines - j) / scale.gridLines, labels[k]});
  }
  std::reverse(ticks.begin(), ticks.end());
  return ticks;
}

struct NamedKey {
  int key;
  const char* name;
};
// The NVMe health log's fields under the Health page's names.
constexpr NamedKey kNvmeNames[] = {
    {kNvmePercentageUsed, KVX_TRANSLATE_NOOP("kvx", "已用寿命百分比")},
    {kNvmeMediaErrors, KVX_TRANSLATE_NOOP("kvx", "介质与数据完整性错误")},
    {kNvmeAvailableSpare, KVX_TRANSLATE_NOOP("kvx", "可用备用空间")},
    {kNvmePowerOnHours, KVX_TRANSLATE_NOOP("kvx", "累计通电时间计数")},
    {kNvmeUnsafeShutdowns, KVX_TRANSLATE_NOOP("kvx", "不安全关机计数")},
    {kNvmeDataUnitsRead, KVX_TRANSLATE_NOOP("kvx", "读取数据单元")},
    {kNvmeDataUnitsWritten, KVX_TRANSLATE_NOOP("kvx", "写入数据单元")},
    {kNvmeErrorLogEntries, KVX_TRANSLATE_NOOP("kvx", "错误日志条目数")},
};

struct NamedTest {
  const char* test;
  const char* name;
};
// The tests under their tabs' captions.
constexpr NamedTest kTestNames[] = {
    {"bench", KVX_TRANSLATE_NOOP("kvx", "基准")},       {"info", KVX_TRANSLATE_NOOP("kvx", "信息")},
    {"health", KVX_TRANSLATE_NOOP("kvx", "健康")},      {"scan", KVX_TRANSLATE_NOOP("kvx", "错误扫描")},
    {"usage", KVX_TRANSLATE_NOOP("kvx", "文件夹占用率")}, {"erase", KVX_TRANSLATE_NOOP("kvx", "删除")},
    {"filebench", KVX_TRANSLATE_NOOP("kvx", "文件基准")}, {"monitor", KVX_TRANSLATE_NOOP("kvx", "磁盘监视器")},
    {"aam", "AAM"},
};

const char* VerdictText(HealthVerdict verdict) {
  switch (verdict) {
    case HealthVerdict::kOk:
      return KVX_TRANSLATE_NOOP("kvx", "好");
    case HealthVerdict::kWarning:
      return KVX_TRANSLATE_NOOP("kvx", "警告");
    case HealthVerdict::kFailing:
      return KVX_TRANSLATE_NOOP("kvx", "失败");
    case HealthVerdict::kUnknown:
      break;
  }
  return KVX_TRANSLATE_NOOP("kvx", "未知");
}

// The stored figure: ok 0, warning 1, failing 2.
HealthVerdict VerdictOfFigure(double figure) {
  constexpr HealthVerdict kFigures[] = {HealthVerdict::kOk, HealthVerdict::kWarning, HealthVerdict::kFailing};
  const long k = std::lround(figure);
  return k >= 0 && k < static_cast<long>(std::size(kFigures)) ? kFigures[k] : HealthVerdict::kUnknown;
}

std::string TemperatureText(int celsius, bool fahrenheit) {
  return fahrenheit ? std::to_string(CelsiusToFahrenheit(celsius)) + "℉" : std::to_string(celsius) + "℃";
}

std::string RateOf(double bytesPerSecond, Wording wording) {
  return RateText(RateKBpsOf(bytesPerSecond), wording);
}

}  // namespace

HistoryChart TemperatureChart(const DriveHistory& history, bool fahrenheit) {
  HistoryLine line;
  for (const HealthReading& r : history.readings)
    if (r.temperatureCelsius)
      line.points.emplace_back(Seconds(r.at), fahrenheit ? CelsiusToFahrenheit(*r.temperatureCelsius)
                                                         : *r.temperatureCelsius);
  HistoryChart chart;
  if (!line.points.empty()) chart.lines.push_back(std::move(line));
  return chart;
}

HistoryChart AttributeChart(const DriveHistory& history, int key) {
  HistoryLine line;
  for (const HealthReading& r : history.readings)
    if (const auto it = r.values.find(key); it != r.values.end())
      line.points.emplace_back(Seconds(r.at), static_cast<double>(it->second));
  HistoryChart chart;
  if (!line.points.empty()) chart.lines.push_back(std::move(line));
  return chart;
}

HistoryChart BenchCurveChart(const DriveHistory& history) {
  HistoryChart chart;
  chart.axis = HistoryAxis::kPosition;
  chart.rates = true;
  const size_t count = history.benchCurves.size();
  for (size_t i = 0; i < count; ++i) {
    HistoryLine line;
    line.alpha = CurveAlpha(i, count);
    for (const auto& [percent, bytesPerSecond] : history.benchCurves[i].points)
      line.points.emplace_back(percent, bytesPerSecond / 1024);
    chart.lines.push_back(std::move(line));
  }
  return chart;
}

int CurveAlpha(size_t index, size_t count) {
  if (count < 2 || index + 1 >= count) return 255;
  if (count == 2) return kFaintestAlpha;
  // From the oldest up to the one before the newest.
  return kFaintestAlpha + static_cast<int>((kFaintAlpha - kFaintestAlpha) * index / (count - 2));
}

ChartAxes AxesOf(const HistoryChart& chart, int maxXTicks, int maxYTicks) {
  maxXTicks = std::max(maxXTicks, 2);
  maxYTicks = std::max(maxYTicks, 2);
  ChartAxes axes;
  bool any = false;
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  for (const HistoryLine& line : chart.lines)
    for (const auto& [x, y] : line.points) {
      xLow = any ? std::min(xLow, x) : x;
      xHigh = any ? std::max(xHigh, x) : x;
      yLow = any ? std::min(yLow, y) : y;
      yHigh = any ? std::max(yHigh, y) : y;
      any = true;
    }
  if (chart.axis == HistoryAxis::kPosition) {
    axes.xLow = 0;
    axes.xHigh = 100;
    axes.xTicks = PositionTicks(maxXTicks);
  } else {
    // A single reading sits in the middle of a day.
    if (!any || xHigh <= xLow) {
      xLow -= kDay / 2;
      xHigh += kDay / 2;
    }
    axes.xLow = xLow;
    axes.xHigh = xHigh;
    axes.xTicks = TimeTicks(xLow, xHigh, maxXTicks);
  }
  if (chart.rates) {
    axes.yLow = 0;
    axes.yTicks = RateTicks(any ? yHigh : 0, axes.yHigh, maxYTicks);
  } else {
    axes.yLow = yLow;
    axes.yHigh = yHigh;
    axes.yTicks = LinearTicks(axes.yLow, axes.yHigh, maxYTicks);
  }
  // An empty chart names no dates or values it does not have.
  if (!any) {
    axes.xTicks.clear();
    axes.yTicks.clear();
  }
  return axes;
}

ChartPoint HistoryPoint(const PlotArea& plot, const ChartAxes& axes, double x, double y) {
  const double fx = (x - axes.xLow) / (axes.xHigh - axes.xLow);
  const double fy = (y - axes.yLow) / (axes.yHigh - axes.yLow);
  return {plot.left + static_cast<int>(std::lround(fx * (plot.width - 1))),
          plot.top + plot.height - 1 - static_cast<int>(std::lround(fy * (plot.height - 1)))};
}

std::vector<RunRow> RunRows(const DriveHistory& history) {
  std::vector<RunRow> rows;
  for (auto run = history.runs.rbegin(); run != history.runs.rend(); ++run) {
    RunRow row;
    row.ended = run->ended;
    row.test = run->test;
    const auto figure = [&run](const char* name) -> std::optional<double> {
      const auto it = run->summary.find(name);
      return it == run->summary.end() ? std::nullopt : std::optional<double>(it->second);
    };
    if (const auto rate = figure(kSummaryAverageRate); rate && run->test == "bench") {
      row.figure = RunFigure::kAverageRate;
      row.value = *rate;
    } else if (const auto damaged = figure(kSummaryDamagedBlocks); damaged && run->test == "scan") {
      row.figure = RunFigure::kDamagedBlocks;
      row.value = *damaged;
    } else if (run->test == "health") {
      row.figure = RunFigure::kHealth;
      if (const auto verdict = figure(kSummaryVerdict)) row.verdict = VerdictOfFigure(*verdict);
      if (const auto t = figure(kSummaryTemperature)) row.temperatureCelsius = static_cast<int>(std::lround(*t));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

RunRowTexts RunRowTextsOf(const RunRow& row, bool fahrenheit, Wording wording) {
  RunRowTexts texts;
  texts.time = TimeText(static_cast<int64_t>(Seconds(row.ended)), "%Y-%m-%d %H:%M");
  texts.test = row.test;
  for (const NamedTest& t : kTestNames)
    if (row.test == t.test) texts.test = wording(t.name);
  switch (row.figure) {
    case RunFigure::kAverageRate:
      texts.figures = Fill(wording(KVX_TRANSLATE_NOOP("kvx", "平均 %1")), {RateOf(row.value, wording)});
      break;
    case RunFigure::kDamagedBlocks:
      texts.figures = Fill(wording(KVX_TRANSLATE_NOOP("kvx", "损坏块：%1")), {WholeText(row.value)});
      break;
    case RunFigure::kHealth:
      texts.figures = wording(VerdictText(row.verdict));
      if (row.temperatureCelsius)
        texts.figures = Fill(wording(KVX_TRANSLATE_NOOP("kvx", "%1，%2")),
                             {texts.figures, TemperatureText(*row.temperatureCelsius, fahrenheit)});
      break;
    case RunFigure::kNone:
      break;
  }
  return texts;
}

std::vector<AttributeChoice> AttributeChoices(const DriveHistory& history, Wording wording) {
  std::set<int> keys;
  for (const HealthReading& r : history.readings)
    for (const auto& entry : r.values) keys.insert(entry.first);
  std::vector<AttributeChoice> choices;
  for (const int key : keys) {
    AttributeChoice choice{key, wording(KVX_TRANSLATE_NOOP("kvx", "(未知的属性)"))};
    if (key > 0 && key < 256) {
      std::string name = AttributeName(static_cast<uint8_t>(key));
      name.erase(name.find_last_not_of(' ') + 1);
      char id[8];
      std::snprintf(id, sizeof id, "(%02X) ", key);
      choice.label = id + wording(name.c_str());
    }
    for (const NamedKey& n : kNvmeNames)
      if (n.key == key) choice.label = wording(n.name);
    choices.push_back(std::move(choice));
  }
  return choices;
}

int PreferredAttribute(const std::vector<AttributeChoice>& choices) {
  for (const int key : {int{kAttrReallocated}, int{kNvmePercentageUsed}})
    for (const AttributeChoice& c : choices)
      if (c.key == key) return key;
  return choices.empty() ? 0 : choices.front().key;
}

std::string RegressionText(const Regression& regression, Wording wording) {
  const std::string previous = WholeText(regression.previous);
  const std::string current = WholeText(regression.current);
  switch (regression.kind) {
    case RegressionKind::kReallocatedGrew:
      return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "重映射扇区数自上次运行以来由 %1 增至 %2")), {previous, current});
    case RegressionKind::kPendingGrew:
      return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "待映射扇区数自上次运行以来由 %1 增至 %2")), {previous, current});
    case RegressionKind::kUncorrectableGrew:
      return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "无法校正的错误数自上次运行以来由 %1 增至 %2")), {previous, current});
    case RegressionKind::kPercentageUsedJump:
      return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "已用寿命自上次运行以来由 %1% 跳至 %2%")), {previous, current});
    case RegressionKind::kSlowerBenchmark:
      return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "平均读取速度 %2 低于以往运行中位数 %1 的 80%")),
                  {RateOf(regression.previous, wording), RateOf(regression.current, wording)});
    case RegressionKind::kMoreDamagedBlocks:
      return Fill(wording(KVX_TRANSLATE_NOOP("kvx", "损坏块数自上次扫描以来由 %1 增至 %2")), {previous, current});
  }
  return {};
}

std::string HistoryStatusText(const DriveHistory* history, Wording wording) {
  if (!history) return wording(KVX_TRANSLATE_NOOP("kvx", "不保存历史记录"));
  if (history->readings.empty() && history->runs.empty() && history->benchCurves.empty())
    return wording(KVX_TRANSLATE_NOOP("kvx", "尚无此磁盘的历史记录"));
  return wording(KVX_TRANSLATE_NOOP("kvx", "与以往相比没有变差"));
}

std::vector<std::string> NoticeLines(const DriveHistory* history, size_t most, Wording wording) {
  if (!history || history->regressions.empty()) return {HistoryStatusText(history, wording)};
  std::vector<std::string> lines;
  const auto& regressions = history->regressions;
  for (auto r = regressions.rbegin(); r != regressions.rend() && lines.size() < most; ++r)
    lines.push_back(Fill(wording(KVX_TRANSLATE_NOOP("kvx", "%1：%2")),
                         {TimeText(static_cast<int64_t>(Seconds(r->at)), "%Y-%m-%d"), RegressionText(*r, wording)}));
  if (regressions.size() > lines.size())
    lines.push_back(Fill(wording(KVX_TRANSLATE_NOOP("kvx", "另有 %1 处更早的变差")),
                         {std::to_string(regressions.size() - lines.size())}));
  return lines;
}

HistoryLayout LayoutHistoryPage(int width, int height, int noticeHeight, int choiceHeight) {
  HistoryLayout layout;
  layout.notices = {0, 0, width, noticeHeight};
  const int top = noticeHeight > 0 ? noticeHeight + kLayoutGap : 0;
  const int leftWidth = std::max(0, (width - kLayoutGap) / 2);
  const int right = leftWidth + kLayoutGap;
  const int rightWidth = std::max(0, width - right);
  const int upperHeight = std::max(0, (height - top - kLayoutGap) / 2);
  const int lower = top + upperHeight + kLayoutGap;
  const int lowerHeight = std::max(0, height - lower);
  layout.temperature = {0, top, leftWidth, upperHeight};
  layout.curves = {0, lower, leftWidth, lowerHeight};
  layout.choice = {right, top, rightWidth, choiceHeight};
  const int chartTop = top + choiceHeight + kLayoutGap / 2;
  layout.attribute = {right, chartTop, rightWidth, std::max(0, top + upperHeight - chartTop)};
  layout.runs = {right, lower, rightWidth, lowerHeight};
  return layout;
}

}  // namespace kvx
