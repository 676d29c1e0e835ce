// Shared helpers of the data generator: deterministic maths, a seeded generator, float
// pictures with a small painting toolkit, colour ramps, and the output tree writer.
// Everything here gives the same bytes on every machine: only +, -, *, / and sqrt on
// IEEE doubles, with the trigonometry computed by our own series.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/constants.h"

namespace vrk::data {

constexpr double kTwoPi = 2.0 * kPi;

// Sine and cosine of an angle in radians, from a range reduction and a Taylor series.
double dsin(double radians);
double dcos(double radians);
// Arc tangent of y / x in (-pi, pi], from a reduction and a series.
double datan2(double y, double x);
double clamp01(double value);
double smoothstep(double edge0, double edge1, double x);
double fract(double x);

// A small deterministic generator (xorshift-multiply), independent of the C library.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  uint32_t next();
  double unit();                 // [0, 1)
  int below(int limit);          // [0, limit)
  double range(double lo, double hi);

 private:
  uint32_t state_;
};

// Lattice value noise, periodic with the given period in cells (0 for none), in [0, 1].
double valueNoise(double x, double y, uint32_t seed, int period = 0);
// Sum of octaves of value noise, in about [0, 1].
double fbm(double x, double y, uint32_t seed, int octaves, int period = 0);

struct Color {
  double r = 0, g = 0, b = 0;  // 0 to 1
};
Color mix(Color a, Color b, double t);
Color operator+(Color a, Color b);
Color operator*(Color a, double k);

// A colour ramp: colours at evenly spaced stops, sampled with linear interpolation.
struct Ramp {
  std::vector<Color> stops;
  Color at(double t) const;
};
Ramp emberRamp();   // black, deep red, orange, pale yellow
Ramp iceRamp();     // black, navy, cyan, white
Ramp toxicRamp();   // black, dark green, acid green, white
Ramp violetRamp();  // black, purple, magenta, pink
Ramp steelRamp();   // black, blue grey, white
Color hexColor(uint32_t rgb);

// A picture in floating point, painted in layers and converted once at the end.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color> px;
  Image(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h) {}
  Color& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
  const Color& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
  void add(int x, int y, Color c);
};

// Painting helpers on whole pictures.
void paintField(Image& img, const Ramp& ramp, double (*field)(double, double, uint32_t), uint32_t seed);
void addGlow(Image& img, double cx, double cy, double radius, Color color);
void addRing(Image& img, double cx, double cy, double radius, double width, Color color);
void vignette(Image& img, double strength);
void scaleColors(Image& img, double k);

// RGB555 with a 4x4 ordered dither (so gradients do not band), row by row.
std::vector<uint16_t> toRgb555(const Image& img);
uint16_t rgb555(int r, int g, int b);

// An 8-bit picture: indices plus a 256-entry palette (red, green, blue).
struct Indexed {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> index;
  std::vector<uint8_t> palette;  // 768 bytes
  Indexed(int w, int h) : width(w), height(h), index(static_cast<size_t>(w) * h), palette(768) {}
};
// Fills the palette from a ramp (entry i = ramp at i / 255).
void setRampPalette(Indexed& pic, const Ramp& ramp);
void setGreyPalette(Indexed& pic);

// The output tree: writes files below a root folder, counts them and reports progress.
class Output {
 public:
  explicit Output(std::string root, bool verbose);
  // Writes a file given by its path relative to the root ("datas/pic001.vpk").
  void writeFile(const std::string& relative, const std::vector<uint8_t>& bytes);
  void writeText(const std::string& relative, const std::string& text);
  void writeVpk15(const std::string& relative, const Image& img);
  void writeVpk15(const std::string& relative, const std::vector<uint16_t>& pixels, int width, int height);
  void writeVpk8(const std::string& relative, const Indexed& pic);
  // Gzip-compressed copy of arbitrary bytes (track files under their ".vpk" name).
  void writeGz(const std::string& relative, const std::vector<uint8_t>& bytes);
  void step(const std::string& what);  // progress line
  const std::string& root() const { return root_; }
  size_t fileCount() const { return files_; }
  uint64_t byteCount() const { return bytes_; }

 private:
  std::string pathOf(const std::string& relative);
  std::string root_;
  bool verbose_;
  size_t files_ = 0;
  uint64_t bytes_ = 0;
};

// Little-endian appenders for binary files.
void putU16(std::vector<uint8_t>& out, uint32_t value);
void putU32(std::vector<uint8_t>& out, uint32_t value);
void putF32(std::vector<uint8_t>& out, float value);

}  // namespace vrk::data
