#pragma once

#include <cstdint>

// The formulas cells evaluated since the process started: benchmarks report this count of
// work beside their times, which stays stable on a noisy machine.
class TSEvaluationCount {
public:
    static std::uint64_t count();
};
