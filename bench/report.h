#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

// What every benchmark shares: timing, and one line for each figure with its baseline and target.

namespace kelvane::bench {

/// The seconds that `work` takes.
template <class Work>
double seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The least of several runs, which is the one least disturbed.
template <class Work>
double bestSeconds(int runs, Work&& work) {
  double best = std::numeric_limits<double>::infinity();
  for (int run = 0; run < runs; ++run) best = std::min(best, seconds(work));
  return best;
}

inline const char* verdict(bool met) { return met ? "met" : "MISSED"; }

/// A figure that may be at most `target` times its baseline.
inline void reportRatio(const char* name, double figure, const char* baselineName, double baseline, const char* unit,
                        double target) {
  std::printf("%-44s %10.2f %-3s | %-30s %10.2f %-3s | %5.2fx, at most %gx: %s\n", name, figure, unit, baselineName,
              baseline, unit, figure / baseline, target, verdict(figure <= target * baseline));
  std::fflush(stdout);
}

/// The same for a figure and a baseline that are estimates, whose ratio may be off by `noise`: it misses only if it
/// exceeds the target by more than that.
inline void reportRatioWithin(const char* name, double figure, const char* baselineName, double baseline,
                              const char* unit, double target, double noise) {
  std::printf("%-44s %10.2f %-3s | %-30s %10.2f %-3s | %5.2fx, at most %gx, give or take %.2f: %s\n", name, figure,
              unit, baselineName, baseline, unit, figure / baseline, target, noise,
              verdict(figure <= (target + noise) * baseline));
  std::fflush(stdout);
}

/// A figure that may be at most `limit`.
inline void reportLimit(const char* name, double figure, const char* unit, double limit) {
  std::printf("%-44s %10.6g %-3s | at most %g: %s\n", name, figure, unit, limit, verdict(figure <= limit));
  std::fflush(stdout);
}

}  // namespace kelvane::bench
