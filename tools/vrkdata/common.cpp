// Deterministic maths, noise, colour ramps, float pictures and the output tree.
#include "tools/vrkdata/common.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "image/vpk_writer.h"

namespace vrk::data {

namespace {

// sin on [-pi/2, pi/2]: the Taylor series to x^19 is exact to double rounding there.
double sinSeries(double x) {
  // Each term is the previous one times -x^2/((2n)(2n+1)): n=1 gives -x^3/6. Nine steps reach the
  // x^19 term.
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int n = 1; n <= 9; ++n) {
    term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// atan on [0, tan(pi/12)].
double atanSeries(double z) {
  // Adds z - z^3/3 + z^5/5 - ... up to z^29/29 (n=14). It is only used for z at most tan(pi/12),
  // about 0.268.
  const double z2 = z * z;
  double power = z;
  double sum = z;
  for (int n = 1; n <= 14; ++n) {
    power = -power * z2;
    sum += power / static_cast<double>(2 * n + 1);
  }
  return sum;
}

double atanPositive(double z) {
  // atan(z) = pi/2 - atan(1/z). It recurses once at most, because 1/z is below 1.
  if (z > 1.0) return kPi / 2.0 - atanPositive(1.0 / z);
  constexpr double kTan15 = 0.26794919243112270;  // tan(pi / 12)
  constexpr double kSqrt3 = 1.7320508075688772;
  // Shifts by pi/6 through the tangent difference formula. z=1 gives (sqrt3-1)/(1+sqrt3) =
  // tan(pi/12), so the result is pi/6 + pi/12 = pi/4.
  if (z > kTan15) return kPi / 6.0 + atanSeries((z * kSqrt3 - 1.0) / (z + kSqrt3));
  return atanSeries(z);
}

// Mixes the two lattice coordinates and the seed in wrapping 32-bit unsigned arithmetic, so the
// same inputs give the same value everywhere.
uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// 6t^5 - 15t^4 + 10t^3: 0 at 0, 1 at 1, 0.5 at 0.5. Its first and second derivatives are zero at
// both ends, so the blend between cells has no visible seam.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// C++ % keeps the sign of the dividend, so -1 % 4 = -1 is moved to 3. A period of zero or less
// leaves the index unwrapped.
int wrapCell(int i, int period) {
  if (period <= 0) return i;
  const int m = i % period;
  return m < 0 ? m + period : m;
}

}  // namespace

double dsin(double radians) {
  // Subtracts the nearest whole turn. For 4 rad: floor(4/6.283+0.5) = 1, so x = -2.283. The step
  // below then reflects it to -0.858, and sin(-0.858) = -0.757 = sin 4.
  double x = radians - kTwoPi * std::floor(radians / kTwoPi + 0.5);  // [-pi, pi]
  // sin(pi - x) = sin x moves the angle into the series range [-pi/2, pi/2].
  if (x > kPi / 2.0) x = kPi - x;
  if (x < -kPi / 2.0) x = -kPi - x;
  return sinSeries(x);
}

// cos x = sin(x + pi/2), so cosine shares the same reduction and series.
double dcos(double radians) { return dsin(radians + kPi / 2.0); }

double datan2(double y, double x) {
  // The origin gives 0 by choice. x = 0 gives plus or minus pi/2 without dividing.
  if (x == 0.0 && y == 0.0) return 0.0;
  if (x == 0.0) return y > 0.0 ? kPi / 2.0 : -kPi / 2.0;
  const double a = atanPositive(std::fabs(y / x));
  // Places the first-quadrant angle in its quadrant. y = 0 with x < 0 gives pi, so the range is
  // (-pi, pi].
  if (x > 0.0) return y >= 0.0 ? a : -a;
  return y >= 0.0 ? kPi - a : -(kPi - a);
}

double clamp01(double value) { return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value); }

double smoothstep(double edge0, double edge1, double x) {
  // t is the clamped position between the edges. The 3t^2 - 2t^3 curve then eases in and out: t =
  // 0.25 gives 0.15625.
  const double t = clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3.0 - 2.0 * t);
}

// Always in [0, 1), negatives included: fract(-0.25) = 0.75.
double fract(double x) { return x - std::floor(x); }

// The state moves by xorshift shifts 13, 17 and 5 only. The final multiply scrambles the output
// and is not stored back.
uint32_t Rng::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_ * 0x2545F491u;
}

// Keeps the top 24 bits and divides by 2^24, so the largest result is (2^24-1)/2^24, just under 1.
double Rng::unit() { return static_cast<double>(next() >> 8) / 16777216.0; }
// The remainder of the next value; limit must be positive.
int Rng::below(int limit) { return static_cast<int>(next() % static_cast<uint32_t>(limit)); }
double Rng::range(double lo, double hi) { return lo + (hi - lo) * unit(); }

// Bilinear blend of the hashed values at the four surrounding lattice corners. Each corner is its
// low 16 hash bits over 65535, so the value is in [0, 1], and the fade curve shapes the weights.
double valueNoise(double x, double y, uint32_t seed, int period) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const double tx = fade(x - fx);
  const double ty = fade(y - fy);
  auto corner = [&](int dx, int dy) {
    return static_cast<double>(hash3(wrapCell(ix + dx, period), wrapCell(iy + dy, period), seed) & 0xFFFF) / 65535.0;
  };
  const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
  const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
  return top + (bottom - top) * ty;
}

double fbm(double x, double y, uint32_t seed, int octaves, int period) {
  double sum = 0.0;
  double amplitude = 0.5;
  double total = 0.0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave uses its own seed (101 apart), twice the frequency and period, and half the
    // weight. The sum is divided by the total weight: three octaves weigh 0.5, 0.25 and 0.125 over
    // 0.875.
    sum += valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u, period) * amplitude;
    total += amplitude;
    x *= 2.0;
    y *= 2.0;
    if (period > 0) period *= 2;
    amplitude *= 0.5;
  }
  return sum / total;
}

Color mix(Color a, Color b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Color operator*(Color a, double k) { return {a.r * k, a.g * k, a.b * k}; }

// Splits 0xRRGGBB into three bytes and scales each to 0 to 1.
Color hexColor(uint32_t rgb) {
  return {static_cast<double>((rgb >> 16) & 255) / 255.0, static_cast<double>((rgb >> 8) & 255) / 255.0,
          static_cast<double>(rgb & 255) / 255.0};
}

Color Ramp::at(double t) const {
  t = clamp01(t);
  // With five stops, t = 0.6 gives pos 2.4, a mix of stops 2 and 3 at 0.4. t = 1 gives pos 4 and
  // returns the last stop.
  const double pos = t * static_cast<double>(stops.size() - 1);
  size_t i = static_cast<size_t>(pos);
  if (i >= stops.size() - 1) return stops.back();
  return mix(stops[i], stops[i + 1], pos - static_cast<double>(i));
}

Ramp emberRamp() { return {{hexColor(0x000000), hexColor(0x3A0508), hexColor(0x9A1B0C), hexColor(0xF07A1A), hexColor(0xFFF2B0)}}; }
Ramp iceRamp() { return {{hexColor(0x000000), hexColor(0x061A44), hexColor(0x1A6CB0), hexColor(0x5FE3F0), hexColor(0xF4FFFF)}}; }
Ramp toxicRamp() { return {{hexColor(0x000000), hexColor(0x0B2A10), hexColor(0x2C8A1E), hexColor(0xB8F040), hexColor(0xF8FFE0)}}; }
Ramp violetRamp() { return {{hexColor(0x000000), hexColor(0x22063A), hexColor(0x7A1690), hexColor(0xF050B8), hexColor(0xFFE0F4)}}; }
Ramp steelRamp() { return {{hexColor(0x000000), hexColor(0x1C2430), hexColor(0x5A6A80), hexColor(0xB8C8D8), hexColor(0xFFFFFF)}}; }

// Points outside the picture are ignored. Sums are not clamped here, so light can exceed 1 until
// conversion clamps it.
void Image::add(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  Color& p = at(x, y);
  p = p + c;
}

// The field is sampled at x/width and y/height, both in [0, 1).
void paintField(Image& img, const Ramp& ramp, double (*field)(double, double, uint32_t), uint32_t seed) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      img.at(x, y) = ramp.at(field(static_cast<double>(x) / img.width, static_cast<double>(y) / img.height, seed));
}

void addGlow(Image& img, double cx, double cy, double radius, Color color) {
  // The loop covers a square of three radii around the centre, clipped to the picture.
  const int x0 = static_cast<int>(std::floor(cx - radius * 3.0));
  const int x1 = static_cast<int>(std::ceil(cx + radius * 3.0));
  const int y0 = static_cast<int>(std::floor(cy - radius * 3.0));
  const int y1 = static_cast<int>(std::ceil(cy + radius * 3.0));
  for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < img.height; ++y)
    for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < img.width; ++x) {
      const double dx = (x - cx) / radius;
      const double dy = (y - cy) / radius;
      const double d2 = dx * dx + dy * dy;
      if (d2 >= 9.0) continue;
      // 1/(1+4d^2) falls to 1/37, about 0.027, at three radii. Subtracting that and rescaling by
      // 0.973 gives 1 at the centre and about 0 at the cut, so the glow has no visible edge.
      const double k = (1.0 / (1.0 + 4.0 * d2) - 0.027) / 0.973;
      img.add(x, y, color * (k < 0 ? 0 : k));
    }
}

void addRing(Image& img, double cx, double cy, double radius, double width, Color color) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const double dx = x - cx;
      const double dy = y - cy;
      const double d = std::sqrt(dx * dx + dy * dy) - radius;
      const double t = d / width;
      // Brightest on the circle of the given radius. Beyond three widths it stops, where 1/(1+27)
      // is about 0.036, the amount subtracted.
      if (t * t < 9.0) img.add(x, y, color * (1.0 / (1.0 + 3.0 * t * t) - 0.036));
    }
}

void vignette(Image& img, double strength) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Offsets of pixel centres from the picture centre, in (-0.5, 0.5). At the corners dx^2+dy^2
      // is about 0.5, so k is about 1 - strength and strength 1 darkens them to black.
      const double dx = (x + 0.5) / img.width - 0.5;
      const double dy = (y + 0.5) / img.height - 0.5;
      const double k = 1.0 - strength * (dx * dx + dy * dy) * 2.0;
      img.at(x, y) = img.at(x, y) * (k < 0 ? 0 : k);
    }
}

void scaleColors(Image& img, double k) {
  for (Color& c : img.px) c = c * k;
}

// Clamps each channel to 0..255 and keeps its top 5 bits: (255, 128, 0) gives 31, 16, 0, which is
// 0x7E00.
uint16_t rgb555(int r, int g, int b) {
  auto cut = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  return static_cast<uint16_t>(((cut(r) >> 3) << 10) | ((cut(g) >> 3) << 5) | (cut(b) >> 3));
}

std::vector<uint16_t> toRgb555(const Image& img) {
  static constexpr int kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  std::vector<uint16_t> out(img.px.size());
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // The Bayer entry sets an offset in (0, 1): entry 0 gives 0.03125 and entry 15 gives
      // 0.96875.
      const double d = (kBayer[(y & 3) * 4 + (x & 3)] + 0.5) / 16.0;  // within one 5-bit step
      const Color& c = img.at(x, y);
      auto channel = [d](double v) {
        // floor(v*31 + d): v = 0.5 gives 15.5 + d, which is 15 where d < 0.5 and 16 elsewhere.
        // Half of each 4x4 block rounds up, so mid-steps are shown as a pattern.
        const int q = static_cast<int>(std::floor(clamp01(v) * 31.0 + d));
        return q > 31 ? 31 : q;
      };
      // Row-major, matching img.px.
      out[static_cast<size_t>(y) * img.width + x] =
          static_cast<uint16_t>((channel(c.r) << 10) | (channel(c.g) << 5) | channel(c.b));
    }
  return out;
}

void setRampPalette(Indexed& pic, const Ramp& ramp) {
  for (int i = 0; i < 256; ++i) {
    const Color c = ramp.at(i / 255.0);
    // Rounds each clamped channel to the nearest byte.
    pic.palette[i * 3 + 0] = static_cast<uint8_t>(std::floor(clamp01(c.r) * 255.0 + 0.5));
    pic.palette[i * 3 + 1] = static_cast<uint8_t>(std::floor(clamp01(c.g) * 255.0 + 0.5));
    pic.palette[i * 3 + 2] = static_cast<uint8_t>(std::floor(clamp01(c.b) * 255.0 + 0.5));
  }
}

void setGreyPalette(Indexed& pic) {
  // Entry i is grey at level i in all three channels.
  for (int i = 0; i < 256; ++i) pic.palette[i * 3] = pic.palette[i * 3 + 1] = pic.palette[i * 3 + 2] = static_cast<uint8_t>(i);
}

Output::Output(std::string root, bool verbose) : root_(std::move(root)), verbose_(verbose) {}

// Makes the parent folders first, so a relative path may name folders not yet made.
std::string Output::pathOf(const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path(root_) / relative;
  std::filesystem::create_directories(path.parent_path());
  return path.string();
}

void Output::writeFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
  const std::string path = pathOf(relative);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // A failed open or write throws with the full path. fclose is checked too, because buffered data
  // is only written out when the file is closed.
  if (!file) throw std::runtime_error("cannot create " + path);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !ok) throw std::runtime_error("cannot write " + path);
  // Counters grow only after a complete write.
  ++files_;
  bytes_ += bytes.size();
}

void Output::writeText(const std::string& relative, const std::string& text) {
  writeFile(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void Output::writeVpk15(const std::string& relative, const Image& img) {
  writeVpk15(relative, toRgb555(img), img.width, img.height);
}

// Packs the pixels, then writes them gzip-compressed through writeGz.
void Output::writeVpk15(const std::string& relative, const std::vector<uint16_t>& pixels, int width, int height) {
  writeGz(relative, packVpk15(pixels.data(), pixels.size(), width, height));
}

void Output::writeVpk8(const std::string& relative, const Indexed& pic) {
  writeGz(relative, packVpk8(pic.index.data(), pic.index.size(), pic.palette.data(), pic.width, pic.height));
}

void Output::writeGz(const std::string& relative, const std::vector<uint8_t>& bytes) {
  const std::string path = pathOf(relative);
  if (!writeVpkFile(path, bytes, VpkCompression::Gzip)) throw std::runtime_error("cannot write " + path);
  ++files_;
  // Counts the compressed size on disk, not the size of the input bytes.
  bytes_ += std::filesystem::file_size(path);
}

void Output::step(const std::string& what) {
  if (!verbose_) return;
  // Flushed so each progress line shows at once, even when stdout is not a terminal.
  std::printf("  [%3zu files] %s\n", files_, what.c_str());
  std::fflush(stdout);
}

// Low byte first; only the low 16 bits of value are kept.
void putU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putF32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  static_assert(sizeof(bits) == sizeof(value));
  // The float's bits are copied as they are and written little-endian like any 32-bit value.
  std::memcpy(&bits, &value, 4);
  putU32(out, bits);
}

}  // namespace vrk::data
