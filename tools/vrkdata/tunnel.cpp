// Tunnel and sphere data. Paths are written in the file's axes: the tunnel's axis is -y,
// and every camera point stays well inside the radius of 255.
#include "tools/vrkdata/tunnel.h"

#include <cmath>

namespace vrk::data {

namespace {

void putRecord(std::vector<uint8_t>& out, std::initializer_list<double> values) {
  for (double v : values) putF32(out, static_cast<float>(v));
}

// Colour table: row t holds 256 tones of the texel colour; light 0 is black, kFullTone the
// plain colour, and the tones above it run part of the way to white (the tunnel's lights
// reach 188, the sphere stays at 128 and below).
constexpr int kFullTone = 148;
std::vector<uint8_t> colorTable(const Ramp& ramp) {
  std::vector<uint8_t> out;
  out.reserve(131072);
  for (int t = 0; t < 256; ++t) {
    const Color base = ramp.at(t / 255.0);
    for (int l = 0; l < 256; ++l) {
      Color c;
      if (l <= kFullTone) {
        c = base * (static_cast<double>(l) / kFullTone);
      } else {
        c = mix(base, Color{1, 1, 1}, clamp01((l - kFullTone) / 40.0) * 0.6);
      }
      putU16(out, rgb555(static_cast<int>(clamp01(c.r) * 255.0), static_cast<int>(clamp01(c.g) * 255.0),
                         static_cast<int>(clamp01(c.b) * 255.0)));
    }
  }
  return out;
}

// Tunnel texture frame: stone-like plates with glowing seams that pulse between frames.
void tunnelTexture(std::vector<uint8_t>& out, int frame) {
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double n = fbm(x / 32.0, y / 32.0, 101, 4, 8);
      const int gx = x & 31, gy = y & 63;
      const double seam = (gx < 2 || gy < 2) ? 1.0 : 0.0;
      const double pulse = 0.5 + 0.5 * dsin(kTwoPi * (frame / 4.0 + (x + y) / 256.0));
      double t = 0.15 + n * 0.45 + seam * (0.25 + 0.35 * pulse);
      out.push_back(static_cast<uint8_t>(clamp01(t) * 255.0));
    }
}

}  // namespace

void writeTunnelAndSphere(Output& out) {
  // Tunnel camera: drifts around the axis while moving along it (A = -y grows).
  std::vector<uint8_t> mvt;
  putF32(mvt, static_cast<float>(kTunnelRecords));
  std::vector<uint8_t> lgt;
  putF32(lgt, static_cast<float>(kTunnelRecords));
  for (int i = 0; i < kTunnelRecords; ++i) {
    const double a = 300.0 + i * 6.0;
    const double w = i * 0.031;
    const double px = 70.0 * dsin(w), pz = 50.0 * dsin(w * 1.7 + 0.5);
    const double tx = 40.0 * dsin(w + 0.8), tz = 30.0 * dsin(w * 1.3);
    const double roll = 25.0 * dsin(i * 0.013);
    putRecord(mvt, {px, -a, pz, tx, -(a + 220.0), tz, roll});
    for (int l = 0; l < 4; ++l) {
      const double ang = i * 0.05 + l * kPi / 2.0;
      const double la = a + 320.0 + l * 160.0 + 60.0 * dsin(i * 0.02 + l);
      putRecord(lgt, {180.0 * dcos(ang), -la, 180.0 * dsin(ang)});
    }
  }
  out.writeFile("datas/tunnel.mvt", mvt);
  out.writeFile("datas/tunnel.lgt", lgt);
  out.writeFile("datas/tunnclut.dat", colorTable(Ramp{{hexColor(0x000000), hexColor(0x301010), hexColor(0x9A3A1C),
                                                       hexColor(0xF0B060), hexColor(0xFFF8E0)}}));
  std::vector<uint8_t> total;
  total.reserve(262144);
  for (int f = 0; f < 4; ++f) tunnelTexture(total, f);
  out.writeFile("datas/total.raw", total);

  // Sphere camera: a slow Lissajous path inside radius 160, looking at a point ahead.
  std::vector<uint8_t> sph;
  putF32(sph, static_cast<float>(kSphereRecords));
  for (int i = 0; i < kSphereRecords; ++i) {
    const double t = i * kTwoPi / kSphereRecords;
    const double px = 120.0 * dsin(t * 2.0), py = 100.0 * dsin(t * 3.0 + 0.4), pz = 90.0 * dcos(t * 2.0);
    const double t2 = t + 0.35;
    const double qx = 120.0 * dsin(t2 * 2.0), qy = 100.0 * dsin(t2 * 3.0 + 0.4), qz = 90.0 * dcos(t2 * 2.0);
    putRecord(sph, {px, py, pz, qx * 1.5, qy * 1.5, qz * 1.5, 30.0 * dsin(t * 4.0)});
  }
  out.writeFile("datas/sphere.mvt", sph);
  out.writeFile("datas/nasty.dat", colorTable(Ramp{{hexColor(0x000000), hexColor(0x10183A), hexColor(0x3A2A90),
                                                    hexColor(0x50C8E0), hexColor(0xF0FFFF)}}));
  std::vector<uint8_t> nasty;
  nasty.reserve(65536);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double u = x / 256.0 * kTwoPi, v = y / 256.0 * kTwoPi;
      const double cells = 0.5 + 0.5 * dsin(u * 4.0) * dsin(v * 4.0);
      const double n = fbm(x / 32.0, y / 32.0, 111, 4, 8);
      nasty.push_back(static_cast<uint8_t>(clamp01(cells * 0.6 + n * 0.5) * 255.0));
    }
  out.writeFile("datas/nasty.raw", nasty);
  out.step("tunnel and sphere data");
}

}  // namespace vrk::data
