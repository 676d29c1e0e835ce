// The show's own trigonometry: within one unit in the last place of the C library's
// (correctly rounded or nearly so on glibc) over many arguments of every range, and exactly
// the recorded bits at chosen arguments, so a change of platform or compiler that moves a
// single bit fails here before it moves a pixel.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/vmath.h"

namespace vrk {
namespace {

// Distance in units in the last place between two finite values (or both NaN: 0).
template <typename T, typename I>
int64_t ulpDistance(T a, T b) {
  // A NaN is the only value unequal to itself, so two NaNs of any payload count as a match at
  // distance 0.
  if (a != a && b != b) return 0;
  // A single NaN gives the largest distance, so it fails every bound the tests set.
  if (a != a || b != b) return std::numeric_limits<int64_t>::max();
  // Maps a bit pattern to an integer that grows with the value: positive patterns keep their
  // order, and a pattern with the sign bit set (a negative integer) is reflected by min - i, so
  // -0.0 becomes 0 like +0.0 and the smallest negative subnormal becomes -1.
  auto ordered = [](T v) {
    const int64_t i = static_cast<int64_t>(std::bit_cast<I>(v));
    return i < 0 ? std::numeric_limits<I>::min() - i : i;
  };
  // Adjacent representable values thus differ by 1, and +0.0 and -0.0 are at distance 0, which is
  // why the special-value test also compares sign bits.
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}
int64_t ulps(double a, double b) { return ulpDistance<double, int64_t>(a, b); }
// The float pattern is read as int32_t and widened, so the difference of two floats fits easily in
// int64_t.
int64_t ulps(float a, float b) { return ulpDistance<float, int32_t>(a, b); }

// A fixed stream of arguments: uniform in [lo, hi], or with a uniform exponent when the
// range spans many binades.
class Arguments {
 public:
  // Equal seeds give equal argument streams, so a failure can be replayed from its seed and the
  // printed argument.
  explicit Arguments(uint64_t seed) : state_(seed) {}
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  double logUniform(double lo, double hi, bool signedValue) {
    // Uniform in the base-2 logarithm, so every binade between lo and hi is equally likely: on
    // [1e-30, 1], arguments near 1e-20 are as common as ones near 0.5. lo and hi must be positive.
    const double v = std::exp2(std::log2(lo) + (std::log2(hi) - std::log2(lo)) * unit());
    // Because && stops early, next() is drawn only when signedValue is true, and that extra draw
    // shifts the stream for later calls.
    return signedValue && (next() & 1) ? -v : v;
  }

 private:
  uint64_t next() {
    // This is a 64-bit linear congruential step, and the product and sum wrap modulo 2^64 by
    // unsigned arithmetic.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the top 53 bits and drops the low ones, which have short periods in a congruential
    // generator modulo a power of two.
    return state_ >> 11;
  }
  // 53 random bits times 2^-53 give a value in [0, 1) that a double holds exactly.
  double unit() { return static_cast<double>(next()) * 0x1p-53; }
  uint64_t state_;
};

struct Range {
  double lo, hi;
  bool logarithmic;
};

template <typename F, typename G>
void expectWithinOneUlp(const char* name, F mine, G reference, const std::vector<Range>& ranges, int count) {
  // The fixed seed means sin and cos see the same arguments, and the stream runs on from one range
  // to the next.
  Arguments args(0x5eed);
  for (const Range& r : ranges) {
    int64_t worst = 0;
    double worstAt = 0;
    for (int i = 0; i < count; i++) {
      const double x = r.logarithmic ? args.logUniform(r.lo, r.hi, true) : args.uniform(r.lo, r.hi);
      const int64_t d = ulps(mine(x), reference(x));
      // Strict > keeps the first argument that reaches the worst distance, and the comma operator
      // updates both in one statement.
      if (d > worst) worst = d, worstAt = x;
    }
    // EXPECT rather than ASSERT, so every range reports, and hexfloat prints the argument exactly
    // for replay.
    EXPECT_LE(worst, 1) << name << " on [" << r.lo << ", " << r.hi << "] at " << std::hexfloat << worstAt;
  }
}

// Logarithmic ranges are drawn with both signs, and the last one reaches close to the largest
// double.
const std::vector<Range> kTrigRanges = {
    {-1.0, 1.0, false},        {-7.0, 7.0, false},     {-1000.0, 1000.0, false},
    {-2e6, 2e6, false},        {1e-30, 1.0, true},     {1e6, 1e22, true},
    {1e22, 1e308, true},
};

TEST(VmathTest, DoubleSineAndCosineWithinOneUlpOfTheLibrary) {
  expectWithinOneUlp("sin", [](double x) { return vmath::sin(x); }, [](double x) { return std::sin(x); },
                     kTrigRanges, 200000);
  expectWithinOneUlp("cos", [](double x) { return vmath::cos(x); }, [](double x) { return std::cos(x); },
                     kTrigRanges, 200000);
}

TEST(VmathTest, DoubleArcSineAndArcTangentWithinOneUlpOfTheLibrary) {
  // [0.97, 1] gathers arguments near the end of the domain, and the logarithmic range reaches down
  // to 1e-300 with both signs.
  const std::vector<Range> unit = {{-1.0, 1.0, false}, {-0.5, 0.5, false}, {0.97, 1.0, false}, {1e-300, 1.0, true}};
  expectWithinOneUlp("asin", [](double x) { return vmath::asin(x); }, [](double x) { return std::asin(x); },
                     unit, 200000);
  const std::vector<Range> line = {{-3.0, 3.0, false}, {1e-300, 1e300, true}};
  expectWithinOneUlp("atan", [](double x) { return vmath::atan(x); }, [](double x) { return std::atan(x); },
                     line, 200000);
  Arguments args(0xa7a2);
  int64_t worst = 0;
  for (int i = 0; i < 400000; i++) {
    // Odd iterations draw both coordinates over 400 decades with random signs, and even ones
    // within a square of side 800 around the origin. y is drawn before x, so swapping the two
    // lines changes every later argument.
    const bool wide = i % 2;
    const double y = wide ? args.logUniform(1e-200, 1e200, true) : args.uniform(-400.0, 400.0);
    const double x = wide ? args.logUniform(1e-200, 1e200, true) : args.uniform(-400.0, 400.0);
    const int64_t d = ulps(vmath::atan2(y, x), std::atan2(y, x));
    if (d > worst) worst = d;
    // ASSERT stops at the first argument that is off by more than one unit.
    ASSERT_LE(d, 1) << std::hexfloat << "atan2(" << y << ", " << x << ")";
  }
}

TEST(VmathTest, SinglePrecisionWithinOneUlpOfTheLibrary) {
  Arguments args(0xf10a7);
  for (int i = 0; i < 400000; i++) {
    // Half the iterations stay within ±2000 and half spread logarithmically up to 3e38, below the
    // largest float. The cast rounds the argument to float, and std::sin on a float picks the
    // float overload.
    const float a = static_cast<float>(i < 200000 ? args.uniform(-2000.0, 2000.0) : args.logUniform(1e-20, 3e38, true));
    // b and c are drawn on every iteration, so the order of the stream stays fixed.
    const float b = static_cast<float>(args.uniform(-1.0, 1.0));
    const float c = static_cast<float>(args.uniform(-500.0, 500.0));
    ASSERT_LE(ulps(vmath::sin(a), std::sin(a)), 1) << std::hexfloat << "sin " << a;
    ASSERT_LE(ulps(vmath::cos(a), std::cos(a)), 1) << std::hexfloat << "cos " << a;
    ASSERT_LE(ulps(vmath::tan(a), std::tan(a)), 1) << std::hexfloat << "tan " << a;
    ASSERT_LE(ulps(vmath::asin(b), std::asin(b)), 1) << std::hexfloat << "asin " << b;
    ASSERT_LE(ulps(vmath::atan2(a, c), std::atan2(a, c)), 1) << std::hexfloat << "atan2 " << a << " " << c;
  }
}

TEST(VmathTest, SpecialValuesFollowIeee) {
  constexpr double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double got, expected;
  };
  // Expected NaN entries pass through ulps at distance 0 whatever their payload.
  const Case cases[] = {
      {vmath::sin(0.0), 0.0},           {vmath::sin(-0.0), -0.0},         {vmath::cos(0.0), 1.0},
      {vmath::sin(inf), nan},           {vmath::cos(-inf), nan},          {vmath::sin(nan), nan},
      {vmath::asin(1.0), M_PI_2},       {vmath::asin(-1.0), -M_PI_2},     {vmath::asin(1.5), nan},
      {vmath::asin(-0.0), -0.0},        {vmath::atan(inf), M_PI_2},       {vmath::atan(-inf), -M_PI_2},
      {vmath::atan2(0.0, -1.0), M_PI},  {vmath::atan2(-0.0, -1.0), -M_PI}, {vmath::atan2(-0.0, 1.0), -0.0},
      {vmath::atan2(1.0, 0.0), M_PI_2}, {vmath::atan2(-1.0, -0.0), -M_PI_2}, {vmath::atan2(inf, inf), M_PI_4},
      {vmath::atan2(-inf, -inf), -3 * M_PI_4}, {vmath::atan2(1.0, -inf), M_PI}, {vmath::atan2(nan, 1.0), nan},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_EQ(ulps(cases[i].got, cases[i].expected), 0) << "case " << i;
    // NaN expectations skip the sign check. For the other cases, the check separates -0.0 from
    // +0.0, which ulps counts as equal, as in sin(-0.0) and atan2(-0.0, 1.0).
    if (cases[i].expected == cases[i].expected) {
      EXPECT_EQ(std::signbit(cases[i].got), std::signbit(cases[i].expected)) << "case " << i;
    }
  }
}

// Exact results at arguments of every branch (both sides of every threshold, every
// quadrant, the three reduction depths, huge arguments): the bits every platform must give.
TEST(VmathTest, ExactBitsAtChosenArguments) {
  enum Function { kSin, kCos, kAsin, kAtan, kAtan2 };
  struct Case {
    Function f;
    double y, x;
    uint64_t bits;
  };
  // Rows come from the included table in field order: function, y, x, bits. y is read only for
  // atan2.
  const Case cases[] = {
#include "vmath_bits.inc"
  };
  for (const Case& c : cases) {
    double got = 0;
    switch (c.f) {
      case kSin: got = vmath::sin(c.x); break;
      case kCos: got = vmath::cos(c.x); break;
      case kAsin: got = vmath::asin(c.x); break;
      case kAtan: got = vmath::atan(c.x); break;
      case kAtan2: got = vmath::atan2(c.y, c.x); break;
    }
    // Compares the raw 64-bit patterns, so the sign of zero and any NaN payload must match as
    // well.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), c.bits)
        << "function " << c.f << std::hexfloat << " at " << c.y << ", " << c.x << " gives " << got;
  }
}

}  // namespace
}  // namespace vrk
