// The clock and the median every reference program reports with.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace reference {

using Clock = std::chrono::steady_clock;

inline double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The upper median; 0 for no values.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace reference
