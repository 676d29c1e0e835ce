// Constants shared across the system: the screen, the textures and pi.
#pragma once

namespace vrk {

constexpr int kScreenWidth = 320;   // pixels per row of the back buffer and the screen
constexpr int kScreenHeight = 240;  // rows of the back buffer and the screen

constexpr int kTextureSize = 256;  // every texture picture is 256 x 256 texels

constexpr double kPi = 3.14159265358979323846;  // pi for double-precision code
constexpr float kPiF = 3.14159265358979f;       // pi in single precision
static_assert(static_cast<float>(kPi) == kPiF, "both forms of pi round to the same float");

}  // namespace vrk
