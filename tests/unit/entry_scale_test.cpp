#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dialogs/entry_scale.cpp"

namespace vyn::dialogs {
namespace {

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

} // namespace
} // namespace vyn::dialogs
