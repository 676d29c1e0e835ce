// Video modes by resolution and depth, found and set through the VBE 2.0 BIOS calls,
// with the screen drawn through a linear frame buffer. The BIOS and the DPMI host are
// emulated here: a VBE mode list answers functions 4F01h, 4F02h and 4F06h, and "physical"
// frame buffer memory is an ordinary buffer that the display shows after presentFrame.
#pragma once

#include <cstdint>
#include <vector>

namespace vrk {

// One mode of the emulated VBE BIOS.
struct VbeMode {
  uint16_t number;          // VBE mode number (0x100 to 0x1FF)
  uint16_t attributes;      // ModeAttributes: bit 0 supported, bit 7 linear frame buffer
  uint16_t width;           // XResolution
  uint16_t height;          // YResolution
  uint8_t bitsPerPixel;     // BitsPerPixel
  uint8_t redMaskSize;      // RedMaskSize
  uint8_t greenMaskSize;    // GreenMaskSize
  uint8_t blueMaskSize;     // BlueMaskSize
};

constexpr uint16_t kModeSupported = 0x0001;     // ModeAttributes bit 0
constexpr uint16_t kModeLinearBuffer = 0x0080;  // ModeAttributes bit 7
constexpr uint16_t kLinearModeFlag = 0x4000;    // added to the mode number to set a linear mode
constexpr uint16_t kVbeSuccess = 0x004F;        // AX after a successful VBE call
constexpr uint32_t kLinearBufferBase = 0xE0000000u;  // PhysBasePtr of every emulated mode
constexpr uint32_t kLinearMapSize = 0x3FFFFF;        // bytes mapped per mode

// The standard emulated list: 320x240 at 15 bits (5:5:5), 16 bits (5:6:5), and one
// 320x200 mode without a linear frame buffer, among a few usual modes.
std::vector<VbeMode> standardVbeModes();
// Replaces the emulated BIOS's modes (tests: a card whose only 320x240 mode is 5:6:5).
void setVbeModes(std::vector<VbeMode> modes);

// DPMI registers of a real-mode call, in the standard 50-byte layout.
#pragma pack(push, 1)
struct RealModeRegisters {
  uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
  uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RealModeRegisters) == 50, "DPMI real-mode register structure");

extern uint8_t modeInfo[256];   // VBE mode information block of the last mode queried
extern uint8_t lfbAvailable;    // 1 when the current mode's linear frame buffer is mapped
extern uint8_t* lfbAddress;     // the mapped linear frame buffer
extern int lfbSelector;         // descriptor of the mapping, 0 for none

// Faults the emulated DPMI host can be told to report (tests of the fatal paths).
struct DpmiFaults {
  bool allocSelector;  // function 0000h fails
  bool setRights;      // function 0009h fails
  bool mapPhysical;    // function 0800h fails
};
void setDpmiFaults(DpmiFaults faults);

void setDefaultVideoMode();
void setVideoMode(int width, int height, int bpp);
int findVesaMode(int width, int height, int bpp);
void setVesaMode(int mode);
int mapLinearFrameBuffer(uint32_t physical);
void realModeInterrupt(int number, RealModeRegisters& registers);
void realModeInterruptWithBuffer(int number, RealModeRegisters& registers, void* buffer, int size);

// Standard mode list, no faults, no mapping.
void resetVesa();

}  // namespace vrk
