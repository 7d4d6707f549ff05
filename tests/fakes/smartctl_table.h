// The attribute table that smartctl -A prints, as numbers: the reference
// for the SMART parser, on the host (a stored answer) and in the VM rig.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace kvx::test {

struct SmartctlRow {
  int id = 0, value = 0, worst = 0, threshold = 0;
  int64_t raw = 0;  // the first number of RAW_VALUE
};

// The rows under the "ID# ATTRIBUTE_NAME ..." heading, up to the blank line.
inline std::vector<SmartctlRow> ParseSmartctlAttributes(const std::string& text) {
  std::vector<SmartctlRow> rows;
  std::istringstream lines(text);
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line.rfind("ID# ", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    std::istringstream fields(line);
    SmartctlRow r;
    std::string name, flag, type, updated, whenFailed;
    if (!(fields >> r.id >> name >> flag >> r.value >> r.worst >> r.threshold >> type >>
          updated >> whenFailed >> r.raw))
      break;
    rows.push_back(r);
  }
  return rows;
}

// Expects the parsed rows to carry smartctl's id, value, worst, threshold
// and raw, row by row.
template <typename Attribute>
void ExpectSameAttributes(const std::vector<SmartctlRow>& reference,
                          const std::vector<Attribute>& rows) {
  ASSERT_EQ(reference.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(reference[i].id);
    EXPECT_EQ(reference[i].id, rows[i].id);
    EXPECT_EQ(reference[i].value, rows[i].current);
    EXPECT_EQ(reference[i].worst, rows[i].worst);
    EXPECT_EQ(reference[i].threshold, rows[i].threshold);
    EXPECT_EQ(reference[i].raw, rows[i].raw);
  }
}

}  // namespace kvx::test
