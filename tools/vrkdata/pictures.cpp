// Picture recipes of the show parts. One visual language throughout: dark nebulae of value
// noise, sine plasmas, thin glowing geometry and text set in the embedded font with a glow.
// Pictures that are added onto others (text, overlays, flares) keep a black background.
#include "tools/vrkdata/pictures.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/vrkdata/font.h"

namespace vrk::data {

// Paints the show's pictures and writes each under its "datas/" name through Output, as 15-bit
// pictures (writeVpk15) or 8-bit indexed ones (writeVpk8). Three painters fill a picture from a
// colour Ramp: warped noise backdrops, sine plasmas and radial flares. Helpers then add glowing
// lines, polygons, stars and text on top. One function per show part composes these with fixed
// seeds and sizes, and writePictures calls them in order. The backdrop painter warps its fine
// noise by a coarser noise, sharpens it with smoothstep and uses only the lower 85% of the ramp
// before vignetting.
Image paintBackdrop(int width, int height, const Ramp& ramp, uint32_t seed, double zoom) {
  Image img(width, height);
  const double scale = zoom / 320.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double fx = x * scale;
      const double fy = y * scale;
      const double warp = fbm(fx * 0.7, fy * 0.7, seed + 7, 3);
      double n = fbm(fx + warp * 2.0, fy - warp * 1.5, seed, 5);
      n = smoothstep(0.25, 0.8, n);
      img.at(x, y) = ramp.at(n * 0.85);
    }
  vignette(img, 1.2);
  return img;
}

// Draws f1..f3 and the phases from the seeded Rng first, so a given seed always yields the same
// wave mix regardless of picture size.
Image paintPlasma(int width, int height, const Ramp& ramp, uint32_t seed, double zoom, bool tileable) {
  Image img(width, height);
  Rng rng(seed);
  const int f1 = 1 + rng.below(3), f2 = 1 + rng.below(3), f3 = 2 + rng.below(3);
  const double p1 = rng.unit() * kTwoPi, p2 = rng.unit() * kTwoPi, p3 = rng.unit() * kTwoPi;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // u and v each run once through 2 pi across the picture, so the picture's width and height
      // are one period of these coordinates.
      const double u = static_cast<double>(x) / width * kTwoPi;
      const double v = static_cast<double>(y) / height * kTwoPi;
      double s;
      // The tileable form uses only whole-number multiples of u and v (f1..f3 are integers), so
      // column width wraps onto column 0 and row height onto row 0; zoom is ignored here.
      if (tileable) {
        s = dsin(u * f1 + p1) + dsin(v * f2 + p2) + dsin((u + v) * f3 + p3) + dsin((u - v) * f1 + dsin(v * f2) + p2);
      } else {
        const double z = zoom;
        // The non-tiling form scales by the fractional zoom and adds a ring term centred at u = v
        // = 3 radians, so its edges do not match.
        s = dsin(u * z + p1) + dsin(v * z * 0.8 + p2) + dsin((u + v) * z * 0.6 + p3) +
            dsin(std::sqrt((u - 3) * (u - 3) + (v - 3) * (v - 3)) * z + p1);
      }
      // s is a sum of four sines in -4..4; folding it through one more sine gives t in 0..1, and
      // the ramp is read only from 0.1 to 0.95. Example: s = 0 gives t = 0.5 and ramp position
      // 0.525.
      const double t = 0.5 + 0.5 * dsin(s * 1.4);
      img.at(x, y) = ramp.at(0.1 + t * 0.85);
    }
  return img;
}

Image paintFlare(int size, Color color, int rays, uint32_t seed) {
  Image img(size, size);
  const double c = size / 2.0;
  Rng rng(seed);
  const double phase = rng.unit() * kTwoPi;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // dx and dy are pixel centres scaled so the inscribed circle has radius 1. Pixels with d >=
      // 1 are skipped and keep whatever the new Image holds.
      const double dx = (x + 0.5 - c) / c;
      const double dy = (y + 0.5 - c) / c;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d >= 1.0) continue;
      // edge fades the whole flare to nothing between d = 0.7 and the rim.
      const double edge = 1.0 - smoothstep(0.7, 1.0, d);
      // The base glow is 1 at the centre and falls quickly. Example: d = 0.2 gives 0.08 / (0.08 +
      // 0.24) = 0.25.
      double k = 0.08 / (0.08 + d * d * 6.0);
      const double a = datan2(dy, dx);
      // |sin| repeats every pi, so a * rays / 2 over a full turn gives exactly rays peaks. Raising
      // it to the 24th power (r16 * r8) narrows each peak into a thin ray that fades towards the
      // rim.
      const double ray = std::fabs(dsin(a * rays * 0.5 + phase));
      const double r2 = ray * ray, r4 = r2 * r2, r8 = r4 * r4, r16 = r8 * r8;
      k += r16 * r8 * (1.0 - d) * 0.8;
      // A thin ring at d = 0.62, half width 0.04, that adds up to 0.25.
      const double ring = (d - 0.62) / 0.04;
      k += 0.25 / (1.0 + ring * ring);
      // Brightness above 1 is added equally to all channels, so an overexposed centre burns
      // towards white instead of clipping in the flare's hue.
      const double core = k > 1.0 ? (k - 1.0) : 0.0;
      img.at(x, y) = (color * k + Color{core, core, core}) * edge;
    }
  return img;
}

namespace {

Color kWhite{1.0, 1.0, 1.0};

// Every entry advances y by lineStep, including empty or skipped ones, so blank strings act as
// vertical spacing. A line is drawn only if its 7 * scale glyph height ends above the bottom.
Image textPicture(int width, int height, const std::vector<std::string>& lines, int firstY, int lineStep, int scale,
                  Color color, double glow) {
  Image img(width, height);
  int y = firstY;
  for (const std::string& line : lines) {
    if (!line.empty() && y + 7 * scale < height) drawTextCentered(img, line, y, scale, color, glow);
    y += lineStep;
  }
  return img;
}

// Thin glowing line segment.
void addLine(Image& img, double x0, double y0, double x1, double y1, double width, Color color) {
  // Dots are spaced 0.7 of the width apart, so their glows overlap into a continuous stroke. The
  // loop runs steps + 1 times to cover both ends. The colour is cut to 35% because overlapping
  // glows add up.
  const double len = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
  const int steps = static_cast<int>(len / (width * 0.7)) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    addGlow(img, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width, color * 0.35);
  }
}

// Vertex i sits at angle rot + 2 pi i / sides. For the last edge a1 equals rot + 2 pi, which
// closes the outline on vertex 0. Example: rot = -pi / 2 puts a vertex at (cx, cy - r).
void addPolygon(Image& img, double cx, double cy, double r, int sides, double rot, double width, Color color) {
  for (int i = 0; i < sides; ++i) {
    const double a0 = rot + kTwoPi * i / sides;
    const double a1 = rot + kTwoPi * (i + 1) / sides;
    addLine(img, cx + r * dcos(a0), cy + r * dsin(a0), cx + r * dcos(a1), cy + r * dsin(a1), width, color);
  }
}

void addStars(Image& img, uint32_t seed, int count, double brightness) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    // Positions are uniform over the picture, brightness is uniform up to the given maximum, and
    // blue is raised by 10% for a cold tint.
    const double x = rng.unit() * img.width, y = rng.unit() * img.height, b = rng.unit() * brightness;
    addGlow(img, x, y, 0.6 + rng.unit(), Color{b, b, b * 1.1});
  }
}

Image titleCard(int width, int height, const Ramp& ramp, uint32_t seed, const std::vector<std::string>& lines,
                int scale, Color textColor) {
  Image img = paintBackdrop(width, height, ramp, seed, 3.0);
  // The backdrop is dimmed to 55% so that the text stays readable over it.
  scaleColors(img, 0.55);
  const int lineStep = 9 * scale;
  // The block of lines is centred vertically. Example: height 240, scale 5 and two lines give
  // lineStep 45 and a first line at (240 - 90) / 2 = 75.
  int y = (height - lineStep * static_cast<int>(lines.size())) / 2;
  for (const std::string& line : lines) {
    drawTextCentered(img, line, y, scale, textColor, 0.25);
    y += lineStep;
  }
  return img;
}

void writeIntro(Output& out) {
  Image pic001 = paintBackdrop(320, 240, emberRamp(), 11, 3.0);
  addPolygon(pic001, 160, 120, 90, 3, -kPi / 2, 2.0, hexColor(0xF07A1A));
  addPolygon(pic001, 160, 120, 60, 3, kPi / 2, 1.5, hexColor(0x9A1B0C));
  out.writeVpk15("datas/pic001.vpk", pic001);

  Image introcss = paintBackdrop(320, 240, violetRamp(), 12, 2.5);
  for (int i = 0; i < 6; ++i) addRing(introcss, 160, 120, 20.0 + i * 22.0, 1.2, hexColor(0x7A1690) * 0.6);
  out.writeVpk15("datas/introcss.vpk", introcss);

  Image crame = paintPlasma(320, 240, toxicRamp(), 13, 2.0, false);
  scaleColors(crame, 0.6);
  vignette(crame, 1.4);
  out.writeVpk15("datas/crame.vpk", crame);

  // The four leading empty strings push the first visible line down to 20 + 4 * 28 = 132.
  out.writeVpk15("datas/phrase1.vpk", textPicture(320, 240, {"", "", "", "", "THIS DATA SET", "IS GENERATED", "", "NOTHING HERE", "WAS DRAWN BY HAND"},
                                                  20, 28, 3, hexColor(0xFFE0C0), 0.3));

  const std::vector<std::string> text = {
      "VRK", "", "A REAL-TIME SHOW", "FOR THE VRK ENGINE", "", "", "WHAT YOU SEE AND HEAR", "COMES FROM ONE PROGRAM:",
      "VRKDATA", "", "", "PICTURES: NOISE, PLASMA", "AND GLOWING GEOMETRY", "", "SCENES: MESHES BUILT", "FROM NUMBERS",
      "", "MUSIC: FOUR MODULES", "OF SYNTHESISED SOUND", "", "", "THE DATA SET", "IS GENERATED", "", "", "STAY A WHILE", "", "",
      "DARK", "FAST", "LOUD", "", "", "VRK", "", "", "", "", "", "", "", "", "-", "", "", "", "", "", "", "", "", "", "", "-",
  };
  // A tall 320 x 2400 scroll: lines are 26 apart from y = 60, and the long tail of blanks and
  // dashes stretches the scroll below the last words.
  out.writeVpk15("datas/introtxt.vpk", textPicture(320, 2400, text, 60, 26, 2, hexColor(0xB8D8FF), 0.3));

  Image css(160, 120);
  // Each word is centred in its own column rather than on the picture. "DATA" sits in the 60
  // pixels from x = 53, "ENGINE" in 93 from 36, and "VRK" in 110 from 29.
  drawText(css, "DATA", 53 + (60 - textWidth("DATA", 2)) / 2, 8, 2, hexColor(0xF07A1A), 0.3);
  drawText(css, "ENGINE", 36 + (93 - textWidth("ENGINE", 2)) / 2, 35, 2, hexColor(0xF0B040), 0.3);
  drawText(css, "VRK", 29 + (110 - textWidth("VRK", 6)) / 2, 67, 6, hexColor(0xFFF2B0), 0.3);
  out.writeVpk15("datas/css.vpk", css);
}

void writeRingsAndLogos(Output& out) {
  Image back = paintBackdrop(640, 240, iceRamp(), 21, 4.0);
  addStars(back, 22, 300, 0.8);
  out.writeVpk15("datas/ptclback.vpk", back);

  Image over(640, 240);
  // Nine outlines 70 pixels apart from x = 40 to 600. Their side count (4, 5, 6) and radius (26,
  // 36, 46) cycle with i % 3, and each is turned 0.4 radians more than the last.
  for (int i = 0; i < 9; ++i) addPolygon(over, 40.0 + i * 70.0, 120, 26 + (i % 3) * 10, 4 + i % 3, i * 0.4, 1.5, hexColor(0xF050B8) * 0.8);
  drawTextCentered(over, "VRK", 96, 7, hexColor(0x5FE3F0) * 0.7, 0.2);
  out.writeVpk15("datas/im182.vpk", over);

  // Dissolve mask: the centre changes first, spreading out in a swirl.
  Indexed mask(320, 240);
  setGreyPalette(mask);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const double dx = (x - 160) / 160.0, dy = (y - 120) / 160.0;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double swirl = 0.5 + 0.5 * dsin(datan2(dy, dx) * 3.0 + d * 8.0);
      const double n = fbm(x / 64.0, y / 64.0, 31, 3);
      // t falls with distance and is dented by the swirl (up to 0.12) and the noise (up to 0.15
      // per unit of fbm). Example: away from the dents, the centre clamps to 1 and a point at d =
      // 1 gives 1 - 0.9 + 0.1 = 0.2. The stored byte is t * 255, truncated.
      const double t = clamp01(1.0 - d * 0.9 - swirl * 0.12 - n * 0.15 + 0.1);
      mask.index[y * 320 + x] = static_cast<uint8_t>(t * 255.0);
    }
  out.writeVpk8("datas/logomask.vpk", mask);

  Image logo = paintBackdrop(320, 240, steelRamp(), 32, 2.0);
  scaleColors(logo, 0.4);
  drawTextCentered(logo, "VRK", 50, 14, hexColor(0xB8C8D8), 0.15);
  drawTextCentered(logo, "GENERATED SHOW", 170, 2, hexColor(0x5FE3F0), 0.3);
  out.writeVpk15("datas/logoc4.vpk", logo);
  out.writeVpk15("datas/videl2.vpk", titleCard(320, 240, emberRamp(), 33, {"VRK", "PRESENTS"}, 5, hexColor(0xFFF2B0)));
  out.writeVpk15("datas/vemo6.vpk", titleCard(320, 240, iceRamp(), 34, {"A SHOW", "FROM DATA", "GENERATED"}, 4, hexColor(0xF4FFFF)));
}

void writeCredits(Output& out) {
  const char* titles[4][2] = {{"CODE", "THE VRK ENGINE"}, {"GRAPHICS", "PROCEDURAL"}, {"MUSIC", "SYNTHESISED XM"}, {"DATA", "MADE BY VRKDATA"}};
  // Ramp i colours both credit i's backdrop and, at position 0.8, its second line.
  const Ramp ramps[4] = {emberRamp(), violetRamp(), iceRamp(), toxicRamp()};
  for (int i = 0; i < 4; ++i) {
    Image img = paintBackdrop(320, 200, ramps[i], 41 + i, 2.5);
    scaleColors(img, 0.5);
    drawTextCentered(img, titles[i][0], 50, 6, kWhite * 0.9, 0.25);
    drawTextCentered(img, titles[i][1], 120, 3, ramps[i].at(0.8), 0.3);
    out.writeVpk15("datas/cred" + std::to_string(i + 1) + ".vpk", img);
  }
  // Two five-frame sequences that grow with n. The im16 ring radius runs 24, 38, ... 80 and the
  // hexagon radius 18n. In im17 twelve rays grow from 36 to 100 pixels, turning 0.2 radians per
  // frame.
  for (int n = 1; n <= 5; ++n) {
    Image a(200, 200);
    addRing(a, 100, 100, 14.0 * n + 10, 2.0 + n * 0.5, hexColor(0xF07A1A) * 0.9);
    addPolygon(a, 100, 100, 18.0 * n, 6, n * 0.3, 1.5, hexColor(0xFFF2B0) * 0.8);
    out.writeVpk15("datas/im16_0" + std::to_string(n) + ".vpk", a);
    Image b(200, 200);
    for (int r = 0; r < 12; ++r) {
      const double ang = r * kTwoPi / 12 + n * 0.2;
      const double len = 20.0 + 16.0 * n;
      addLine(b, 100, 100, 100 + len * dcos(ang), 100 + len * dsin(ang), 1.4, hexColor(0x5FE3F0));
    }
    addGlow(b, 100, 100, 6.0 + n * 2.0, hexColor(0xF4FFFF));
    out.writeVpk15("datas/im17_0" + std::to_string(n) + ".vpk", b);
  }
}

void writeFanAndLapin(Output& out) {
  Image mental(256, 256);
  drawTextCentered(mental, "MENTAL", 84, 6, hexColor(0xF050B8), 0.3);
  drawTextCentered(mental, "VRK 0.6", 150, 3, hexColor(0x5FE3F0), 0.3);
  out.writeVpk15("datas/mental.vpk", mental);
  out.writeVpk15("datas/madame.vpk", titleCard(320, 240, violetRamp(), 51, {"STILL", "SPINNING"}, 5, hexColor(0xFFE0F4)));

  Image lapin2 = paintPlasma(320, 240, iceRamp(), 52, 3.0, false);
  scaleColors(lapin2, 0.7);
  drawTextCentered(lapin2, "PART TWO", 100, 5, kWhite, 0.3);
  out.writeVpk15("datas/lapin2.vpk", lapin2);

  Indexed lapin3(256, 256);
  setRampPalette(lapin3, Ramp{{hexColor(0x000000), hexColor(0x2040A0), hexColor(0x60E0F0), hexColor(0xF050B8), hexColor(0xFFFFFF)}});
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double u = x / 256.0 * kTwoPi, v = y / 256.0 * kTwoPi;
      // Alternate 32 x 32 cells get a 0.15 lift, giving a faint checkerboard under the waves.
      const double checker = ((x >> 5) + (y >> 5)) & 1 ? 0.15 : 0.0;
      // Two sines of sines, each scaled by 0.25, keep t within 0..1.
      const double t = 0.5 + 0.25 * (dsin(u * 2 + dsin(v * 3)) + dsin(v * 2 + dcos(u * 3)));
      // Indices run from 1 to 255, so the wave pattern never uses palette entry 0. Example: t =
      // 0.5 in an unlifted cell gives 0.425 * 254 = 107.95, truncated to 107, so index 108.
      const int idx = 1 + static_cast<int>(clamp01(t * 0.85 + checker) * 254.0);
      lapin3.index[y * 256 + x] = static_cast<uint8_t>(idx);
    }
  out.writeVpk8("datas/lapin3.vpk", lapin3);

  Image option(320, 200);
  // "OPTION" and "RIPPLE ON" are centred in the 228-pixel column from x = 18.
  drawText(option, "OPTION", 18 + (228 - textWidth("OPTION", 6)) / 2, 80, 6, hexColor(0xB8F040), 0.3);
  addPolygon(option, 132, 128, 60, 4, kPi / 4, 1.5, hexColor(0x2C8A1E));
  drawText(option, "RIPPLE ON", 18 + (228 - textWidth("RIPPLE ON", 2)) / 2, 150, 2, hexColor(0xF8FFE0), 0.3);
  out.writeVpk15("datas/option.vpk", option);
}

// An 8-bit displacement picture of 512 x 512: each entry a texture coordinate that drifts
// slowly, so that the sum of several shifted copies flows without tearing.
Indexed displacement(uint32_t seed, bool vertical, double slope, double amplitude) {
  Indexed map(512, 512);
  setGreyPalette(map);
  Rng rng(seed);
  // Whole-number f1 and f2 make both wobble terms repeat every 512 entries across the map.
  const double f1 = 1 + rng.below(3), f2 = 2 + rng.below(3), p1 = rng.unit() * kTwoPi, p2 = rng.unit() * kTwoPi;
  for (int i = 0; i < 512; ++i)
    for (int j = 0; j < 512; ++j) {
      const double along = vertical ? i : j;
      const double across = vertical ? j : i;
      const double wobble = amplitude * (0.6 * dsin(across / 512.0 * kTwoPi * f1 + p1) +
                                         0.4 * dsin((i + j) / 512.0 * kTwoPi * f2 + p2));
      // The value climbs steadily along the map by slope per entry from 40, plus a wobble of at
      // most amplitude either way. Example: slope 0.25, along 511 and amplitude 24 reach 167.75
      // +/- 24. With the parameters used below the clamp to 0..255 is never reached.
      const double value = 40.0 + along * slope + wobble;
      const int q = static_cast<int>(std::floor(value));
      map.index[i * 512 + j] = static_cast<uint8_t>(q < 0 ? 0 : (q > 255 ? 255 : q));
    }
  return map;
}

void writeMaps(Output& out) {
  // Both maps are tileable plasmas, so they wrap seamlessly.
  Image bizarmap = paintPlasma(256, 256, violetRamp(), 61, 1.0, true);
  out.writeVpk15("datas/bizarmap.vpk", bizarmap);
  Image boulemap = paintPlasma(256, 256, emberRamp(), 62, 1.0, true);
  out.writeVpk15("datas/boulemap.vpk", boulemap);
  // u maps vary along the map columns, v maps along the rows; four layers for the head,
  // three for the sphere, so that the summed slope is about one texel per pixel.
  out.writeVpk8("datas/bizarx1.vpk", displacement(71, false, 0.25, 24));
  out.writeVpk8("datas/bizary1.vpk", displacement(72, true, 0.25, 24));
  out.writeVpk8("datas/bizarx2.vpk", displacement(73, false, 0.25, 30));
  out.writeVpk8("datas/bizary2.vpk", displacement(74, true, 0.25, 18));
  out.writeVpk8("datas/x4.vpk", displacement(75, false, 0.33, 36));
  out.writeVpk8("datas/y4.vpk", displacement(76, true, 0.33, 36));
  out.writeVpk8("datas/x8.vpk", displacement(77, false, 0.33, 28));
  out.writeVpk8("datas/y8.vpk", displacement(78, true, 0.33, 28));

  Image design(320, 200);
  for (int i = 0; i < 8; ++i) addLine(design, 0, 20.0 + i * 22.0, 320, 20.0 + i * 22.0 + (i % 2 ? 8 : -8), 0.8, hexColor(0x7A1690) * 0.6);
  addPolygon(design, 160, 100, 70, 5, 0.3, 1.2, hexColor(0xF050B8) * 0.7);
  drawTextCentered(design, "DESIGN BY NUMBERS", 170, 2, hexColor(0xFFE0F4) * 0.8, 0.2);
  out.writeVpk15("datas/design.vpk", design);
}

void writeSecondModule(Output& out) {
  const std::vector<std::string> greets = {"GREETINGS TO",     "ALL DEMOSCENERS",   "TRACKER MUSICIANS", "PIXEL ARTISTS",
                                           "SIZE CODERS",      "PARTY ORGANISERS",  "DOS EXTENDER FANS", "FREE SOFTWARE",
                                           "EVERYONE WATCHING", "VRK SAYS HI"};
  Image greetsPic(320, 400);
  for (int i = 0; i < 10; ++i) drawTextCentered(greetsPic, greets[i], 40 * i + 13, 2, i % 2 ? hexColor(0xB8F040) : hexColor(0x5FE3F0), 0.3);
  out.writeVpk15("datas/greets.vpk", greetsPic);

  Image lab2(174, 240);
  Rng rng(81);
  // A 12 x 8 grid of 20-pixel cells from (8, 8). The Rng picks a horizontal or vertical wall for
  // each cell, so the layout is fixed by seed 81.
  for (int cy = 0; cy < 12; ++cy)
    for (int cx = 0; cx < 8; ++cx) {
      const double x = 8 + cx * 20.0, y = 8 + cy * 20.0;
      if (rng.below(2)) addLine(lab2, x, y, x + 20, y, 0.9, hexColor(0x2C8A1E));
      else addLine(lab2, x, y, x, y + 20, 0.9, hexColor(0x2C8A1E));
    }
  out.writeVpk15("datas/lab2.vpk", lab2);

  out.writeVpk15("datas/serial.vpk", titleCard(320, 240, steelRamp(), 82, {"SERIAL", "NUMBER", "0000-VRK"}, 4, hexColor(0xB8C8D8)));
  Image mixi = paintBackdrop(320, 200, violetRamp(), 83, 2.0);
  drawTextCentered(mixi, "MIXI", 70, 8, hexColor(0xFFE0F4), 0.25);
  out.writeVpk15("datas/mixi.vpk", mixi);

  const uint32_t seeds[3] = {84, 85, 86};
  const char* names[3] = {"datas/sphbck1.vpk", "datas/sphbck2.vpk", "datas/sphbck4.vpk"};
  const Color colors[3] = {hexColor(0xF07A1A), hexColor(0x5FE3F0), hexColor(0xF050B8)};
  for (int i = 0; i < 3; ++i) {
    Image img(320, 240);
    // Picture i shifts its five rings outward by 6 i, and its polygon has 3 + i sides, turned
    // seeds[i] * 0.1 radians.
    for (int k = 0; k < 5; ++k) addRing(img, 160, 120, 20.0 + k * 24.0 + i * 6, 1.5, colors[i] * 0.5);
    addPolygon(img, 160, 120, 100, 3 + i, seeds[i] * 0.1, 1.5, colors[i] * 0.7);
    out.writeVpk15(names[i], img);
  }

  Image poupee(320, 200);
  const Color skin = hexColor(0xF0B0C0) * 0.6;
  addGlow(poupee, 81, 60, 16, skin);                 // head
  addLine(poupee, 81, 80, 81, 140, 6, skin);         // body
  addLine(poupee, 81, 95, 40, 120, 3, skin);         // arms
  addLine(poupee, 81, 95, 122, 120, 3, skin);
  addLine(poupee, 81, 140, 55, 190, 3, skin);        // legs
  addLine(poupee, 81, 140, 107, 190, 3, skin);
  addRing(poupee, 81, 110, 70, 1.5, hexColor(0xF050B8) * 0.4);
  out.writeVpk15("datas/poupee.vpk", poupee);

  Image malade(320, 240);
  for (int i = 0; i < 40; ++i) addLine(malade, i * 8.0, 0, 320 - i * 8.0, 240, 0.6, hexColor(0x2C8A1E) * 0.5);
  drawTextCentered(malade, "ACCESS", 100, 6, hexColor(0xB8F040), 0.3);
  out.writeVpk15("datas/malade.vpk", malade);
  Image funda(320, 200);
  drawTextCentered(funda, "FUNDAMENTAL", 80, 4, hexColor(0xFFF2B0), 0.3);
  out.writeVpk15("datas/funda.vpk", funda);
}

void writeFourthModule(Output& out) {
  Image suicide = paintBackdrop(320, 240, emberRamp(), 91, 2.0);
  drawTextCentered(suicide, "NO RETURN", 100, 5, hexColor(0xFFF2B0) * 0.8, 0.25);
  out.writeVpk15("datas/suicide.vpk", suicide);
  Image necro = paintBackdrop(320, 240, toxicRamp(), 92, 3.5);
  addPolygon(necro, 160, 120, 80, 5, kPi / 2, 1.5, hexColor(0xB8F040) * 0.6);
  out.writeVpk15("datas/necro.vpk", necro);
  Image cyborg = paintBackdrop(320, 240, steelRamp(), 93, 3.0);
  for (int i = 0; i < 12; ++i) addLine(cyborg, 0, 20.0 * i, 320, 20.0 * i, 0.5, hexColor(0x5FE3F0) * 0.3);
  addRing(cyborg, 160, 120, 60, 2.0, hexColor(0xF4FFFF) * 0.6);
  out.writeVpk15("datas/cyborg.vpk", cyborg);

  Image funda2(320, 200);
  // "NOUVO" is centred in the 263 pixels from x = 0, not on the full 320-pixel width.
  drawText(funda2, "NOUVO", (263 - textWidth("NOUVO", 6)) / 2, 125, 6, hexColor(0xF4FFFF), 0.3);
  out.writeVpk15("datas/funda2.vpk", funda2);

  Image image03 = paintBackdrop(320, 200, iceRamp(), 94, 2.5);
  scaleColors(image03, 0.6);
  out.writeVpk15("datas/image03.vpk", image03);

  const std::vector<std::string> lines = {
      "", "", "", "", "", "", "", "", "", "",
      "VRK", "", "THE END", "", "", "YOU HAVE WATCHED", "A SHOW PLAYED BY", "THE VRK ENGINE", "", "",
      "EVERY FILE OF THIS", "SHOW WAS MADE BY", "VRKDATA, A SMALL", "PROGRAM OF THE", "VRK PROJECT", "",
      "THE DATA SET IS", "GENERATED", "", "", "PICTURES", "-", "VALUE NOISE", "SINE PLASMA", "RINGS AND LINES", "THAT GLOW", "",
      "TEXT", "-", "ONE 5X7 FONT", "SCALED UP", "", "SCENES", "-", "NINE 3D STUDIO", "FILES BUILT", "FROM MESHES",
      "MADE OF NUMBERS", "", "MUSIC", "-", "FOUR XM MODULES", "WITH SYNTHESISED", "INSTRUMENTS", "", "TUNNEL AND", "SPHERE", "-",
      "PATHS AND LIGHTS", "TRACED FOR THE", "RAY CASTER", "", "", "NO PICTURE, SOUND", "OR SCENE WAS", "TAKEN FROM", "ANYWHERE ELSE",
      "", "", "REPLACE IT WITH", "YOUR OWN DATA", "IF YOU HAVE IT", "", "", "", "PRESS ESCAPE", "TO LEAVE", "", "", "", "VRK", "", "",
  };
  out.writeVpk15("datas/endscrbk.vpk", textPicture(320, 1966, lines, 0, 24, 2, hexColor(0xF4FFFF) * 0.8, 0.25));
}

}  // namespace

// Writes the groups in show-part order and calls step with a label after each group is written.
void writePictures(Output& out) {
  writeIntro(out);
  out.step("intro pictures");
  writeRingsAndLogos(out);
  out.step("rings and logos");
  writeCredits(out);
  out.step("credits");
  writeFanAndLapin(out);
  out.step("fan and lapin pictures");
  writeMaps(out);
  out.step("displacement maps");
  writeSecondModule(out);
  out.step("second module pictures");
  writeFourthModule(out);
  out.step("fourth module pictures and end scroll");
}

}  // namespace vrk::data
