// The AAM tab's texts as functions of its result: the page's view, the
// sweep's points in milliseconds, the sweep's text report and the state
// lines of the command line.
#pragma once

#include <string>
#include <vector>

#include "jobs/aam_result.h"
#include "jobs/aam_texts.h"

namespace kvx {

// The page's value texts, slider and usable controls for the drive's state.
AamView AamViewFor(const AamResult& result);
// The sweep's levels with their average access times in milliseconds.
std::vector<AamSweepPoint> SweepPointsOf(const AamResult& result);
// The tab's report: the sweep's (AamSweepReport); empty before a sweep.
std::string TextReport(const AamResult& result);
// The command line's lines before it: whether AAM is there and on, the
// levels, the level set and the test's average; CR LF line ends.
std::string AamStateText(const AamResult& result);

}  // namespace kvx
