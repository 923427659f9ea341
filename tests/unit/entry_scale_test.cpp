/*
 * Checks two slider conversions against tables: the integer printed for a value, and the position
 * the slider starts at for a value and a range. The rows are independent of each other, and a
 * wrong one is reported with its input while the rest still run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dialogs/entry_scale.h"

namespace vyn::dialogs {
namespace {

// Converting a double outside the range of int, or a NaN, straight to int is undefined in C++, so
// these rows demand the nearest limit, and 0 for NaN. 2147483647.9 still truncates to the largest
// int, while 2147483648.0 has to be held there.
TEST(SliderInteger, TruncatesTowardZeroAndStopsAtTheIntLimits) {
  constexpr int top = std::numeric_limits<int>::max();
  constexpr int bottom = std::numeric_limits<int>::min();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int printed;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {100.0, 100},
      {2.7, 2},
      {-2.7, -2},
      {0.999999, 0},
      {-0.5, 0},
      {2147483646.9, 2147483646},
      {2147483647.0, top},
      {2147483647.9, top},
      {2147483648.0, top},
      {1e300, top},
      {infinity, top},
      {-2147483647.9, -2147483647},
      {-2147483648.0, bottom},
      {-2147483648.9, bottom},
      {-2147483649.0, bottom},
      {-1e300, bottom},
      {-infinity, bottom},
      {std::nan(""), 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(sliderInteger(c.value), c.printed) << "value " << c.value;
}

// Truncating 0.7 gives 0, which lies below the minimum 0.5, so 1 is expected; 150 with a maximum
// of 99.5 gives 99.
TEST(SliderStart, IsTheWholeNumberThatOkPrintsInsideTheRange) {
  const struct {
    double value, minimum, maximum, start;
  } cases[] = {
      {2.7, 0, 100, 2},
      {-2.7, -10, 100, -2},
      {-0.4, -1, 100, 0},
      {150, 0, 100, 100},
      {-5, 0, 100, 0},
      {5, 5, 5, 5},
      // A fractional bound: the nearest whole number inside the range.
      {0.7, 0.5, 100, 1},
      {0.3, 1.5, 100, 2},
      {150, 0, 99.5, 99},
      {-3.7, -2.5, 0, -2},
      {0, -10.5, -0.5, -1},
      // No whole number in the range: its bound.
      {0.3, 0.2, 0.8, 0.2},
      {9, 5.5, 5.5, 5.5},
      // Beyond what the answer can print, the slider still holds it.
      {1e12, 0, 1e12, 1e12},
      {-1e300, -1e300, 0, -1e300},
  };
  for (const auto &c : cases)
    EXPECT_EQ(sliderStart(c.value, c.minimum, c.maximum), c.start)
        << "value " << c.value << " in " << c.minimum << " to " << c.maximum;
}

} // namespace
} // namespace vyn::dialogs
