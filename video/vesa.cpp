// Mode search and mode set over the emulated VBE BIOS and DPMI host.
#include "video/vesa.h"

#include <cstring>
#include <new>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "video/framebuffer.h"

namespace vrk {

// The mode information block of the last 4F01h call, zeroed when findVesaMode finds no match.
uint8_t modeInfo[256];
// 1 after setVesaMode mapped the linear frame buffer, 0 when it did not; a failed 4F01h leaves it
// unchanged.
uint8_t lfbAvailable = 0;
uint8_t* lfbAddress = nullptr;
// Nonzero once a descriptor has been handed out by mapLinearFrameBuffer.
int lfbSelector = 0;

namespace {

constexpr int kVideoInterrupt = 0x10;
// The search tries every number from 0x100 to 0x200 inclusive.
constexpr int kFirstModeNumber = 0x100;
constexpr int kLastModeNumber = 0x200;
constexpr int kModeInfoSize = 256;
// Offsets of the fields of the mode information block.
constexpr int kAttributesOffset = 0;
constexpr int kXResolutionOffset = 18;
constexpr int kYResolutionOffset = 20;
constexpr int kBitsPerPixelOffset = 25;
constexpr int kRedMaskOffset = 31;
constexpr int kGreenMaskOffset = 33;
constexpr int kBlueMaskOffset = 35;
constexpr int kPhysBaseOffset = 40;
constexpr int kBytesPerLineOffset = 16;
// The low byte 4Fh marks the function as supported and the high byte 01h as failed, as in the VBE
// status word.
constexpr uint16_t kVbeFailure = 0x014F;

struct EmulatedHardware {
  std::vector<VbeMode> modes = standardVbeModes();  // what the BIOS offers
  DpmiFaults faults{};                              // services told to fail
  std::vector<uint8_t> videoMemory;                 // the "physical" frame buffer
  int nextSelector = 0x100;                         // descriptors handed out
  bool mapped = false;                              // a physical mapping exists
  uint16_t currentMode = 0;                         // last mode set (with flags)
  uint16_t logicalLineLength = 0;                   // pixels per scan line
  uint8_t transferBuffer[4096];                     // conventional memory for BIOS buffers
  uint8_t* realModeBuffer = nullptr;                // ES:DI of the current call
};

// Built on first use and kept for the whole run; resetVesa restores only part of it.
EmulatedHardware& hardware() {
  static EmulatedHardware state;
  return state;
}

// Little-endian writers for the mode information block.
void put16(uint8_t* block, int offset, uint32_t value) {
  block[offset] = static_cast<uint8_t>(value);
  block[offset + 1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* block, int offset, uint32_t value) {
  put16(block, offset, value & 0xFFFF);
  put16(block, offset + 2, value >> 16);
}

// Linear search that returns the first mode with that number, or null.
const VbeMode* findMode(int number) {
  for (const VbeMode& mode : hardware().modes)
    if (mode.number == number) return &mode;
  return nullptr;
}

// VBE function 4F01h: fill the mode information block.
uint16_t vbeModeInfo(int number, uint8_t* block) {
  const VbeMode* mode = findMode(number);
  if (!mode) return kVbeFailure;
  // Zeroed first, so any field not written reads as 0, the physical base of a banked mode
  // included.
  std::memset(block, 0, kModeInfoSize);
  put16(block, kAttributesOffset, mode->attributes);
  // Bytes per pixel are rounded up, so 320 pixels at 15 bits give (15 + 7) / 8 = 2 bytes each, 640
  // bytes a line.
  put16(block, kBytesPerLineOffset, mode->width * ((mode->bitsPerPixel + 7) / 8));
  put16(block, kXResolutionOffset, mode->width);
  put16(block, kYResolutionOffset, mode->height);
  block[kBitsPerPixelOffset] = mode->bitsPerPixel;
  block[kRedMaskOffset] = mode->redMaskSize;
  block[kGreenMaskOffset] = mode->greenMaskSize;
  block[kBlueMaskOffset] = mode->blueMaskSize;
  if (mode->attributes & kModeLinearBuffer) put32(block, kPhysBaseOffset, kLinearBufferBase);
  return kVbeSuccess;
}

// VBE function 4F02h: set the mode; the display follows linear modes.
uint16_t vbeSetMode(uint16_t number) {
  // Only the low nine bits select the mode, so flag bits above them do not affect the lookup.
  const VbeMode* mode = findMode(number & 0x1FF);
  if (!mode) return kVbeFailure;
  // A linear set of a mode without a linear buffer fails, as it does for 0x10D.
  if ((number & kLinearModeFlag) && !(mode->attributes & kModeLinearBuffer)) return kVbeFailure;
  hardware().currentMode = number;
  hardware().logicalLineLength = mode->width;
  // Only linear sets reach the display. It runs at 16 bpp only for a 16-bit mode with a 6-bit
  // green mask; every other mode runs at 15.
  if (number & kLinearModeFlag) platformDisplay().setMode(mode->width, mode->height, mode->bitsPerPixel == 16 &&
                                                                                   mode->greenMaskSize == 6 ? 16 : 15);
  return kVbeSuccess;
}

// DPMI function 0300h stand-in: the video BIOS.
void emulateVideoBios(RealModeRegisters& r) {
  const uint16_t function = r.eax & 0xFFFF;
  uint16_t result = kVbeFailure;
  if (function == 0x4F01) {
    // 4F01h needs the transfer buffer that realModeInterruptWithBuffer provides; through plain
    // realModeInterrupt it fails.
    result = hardware().realModeBuffer ? vbeModeInfo(r.ecx & 0xFFFF, hardware().realModeBuffer) : kVbeFailure;
  } else if (function == 0x4F02) {
    result = vbeSetMode(r.ebx & 0xFFFF);
  } else if (function == 0x4F06 && (r.ebx & 0xFF) == 0) {
    hardware().logicalLineLength = static_cast<uint16_t>(r.ecx);
    result = kVbeSuccess;
  }
  // The status replaces AX and keeps the upper half of EAX.
  r.eax = (r.eax & 0xFFFF0000u) | result;
}

}  // namespace

std::vector<VbeMode> standardVbeModes() {
  constexpr uint16_t kLinear = kModeSupported | kModeLinearBuffer | 0x001A;  // colour graphics
  // 0x10D is banked only. A 320x200 15-bpp request therefore finds it but cannot map it, and
  // setVideoMode falls back to 0x10E at 16 bpp.
  return {
      {0x10D, kModeSupported | 0x001A, 320, 200, 15, 5, 5, 5},  // banked only: no linear buffer
      {0x10E, kLinear, 320, 200, 16, 5, 6, 5},
      {0x110, kLinear, 640, 480, 15, 5, 5, 5},
      {0x111, kLinear, 640, 480, 16, 5, 6, 5},
      {0x120, kLinear, 320, 240, 15, 5, 5, 5},
      {0x121, kLinear, 320, 240, 16, 5, 6, 5},
  };
}

void setVbeModes(std::vector<VbeMode> modes) { hardware().modes = std::move(modes); }

void setDpmiFaults(DpmiFaults faults) { hardware().faults = faults; }

// Only the video interrupt is emulated; any other number leaves the registers unchanged.
void realModeInterrupt(int number, RealModeRegisters& registers) {
  if (number == kVideoInterrupt) emulateVideoBios(registers);
}

void realModeInterruptWithBuffer(int number, RealModeRegisters& registers, void* buffer, int size) {
  EmulatedHardware& hw = hardware();
  // Sizes above the 4096-byte transfer buffer are clamped, so only the first 4096 bytes travel
  // both ways.
  if (size > static_cast<int>(sizeof hw.transferBuffer)) size = sizeof hw.transferBuffer;
  std::memcpy(hw.transferBuffer, buffer, static_cast<size_t>(size));
  registers.es = 0x9000;  // segment of the transfer buffer
  registers.edi = 0;
  hw.realModeBuffer = hw.transferBuffer;
  realModeInterrupt(number, registers);
  // Cleared again, so a later 4F01h through plain realModeInterrupt fails instead of writing into
  // a stale buffer.
  hw.realModeBuffer = nullptr;
  std::memcpy(buffer, hw.transferBuffer, static_cast<size_t>(size));
}

int mapLinearFrameBuffer(uint32_t physical) {
  EmulatedHardware& hw = hardware();
  if (hw.mapped) {  // function 0801h: free the earlier mapping
    hw.mapped = false;
    lfbAddress = nullptr;
  }
  if (lfbSelector != 0) lfbSelector = 0;  // function 0001h: free the earlier descriptor
  // The selector fault is checked before a descriptor is handed out, and the rights fault after.
  if (hw.faults.allocSelector) systemError("PM allocSelector failed", 1);
  lfbSelector = hw.nextSelector;
  hw.nextSelector += 8;
  if (hw.faults.setRights) systemError("PM right failed", 8);
  // On a mapping fault or another address the descriptor stays allocated, but no mapping is made
  // and 0 is returned.
  if (hw.faults.mapPhysical || physical != kLinearBufferBase) return 0;
  // Video memory is allocated once, kLinearMapSize + 1 bytes, and kept across later mappings.
  if (hw.videoMemory.empty()) {
    try {
      hw.videoMemory.assign(static_cast<size_t>(kLinearMapSize) + 1, 0);
    } catch (const std::bad_alloc&) {
      fatalError("malloc failure - videoMemory in mapLinearFrameBuffer\n");
    }
  }
  hw.mapped = true;
  lfbAddress = hw.videoMemory.data();
  return 1;
}

int findVesaMode(int width, int height, int bpp) {
  for (int mode = kFirstModeNumber; mode <= kLastModeNumber; ++mode) {
    // Cleared before each try, so no field from an earlier mode lingers.
    std::memset(modeInfo, 0, sizeof modeInfo);
    RealModeRegisters r{};
    r.eax = 0x4F01;
    r.ecx = static_cast<uint32_t>(mode);
    realModeInterruptWithBuffer(kVideoInterrupt, r, modeInfo, kModeInfoSize);
    if ((r.eax & 0xFFFF) != kVbeSuccess) continue;
    if (static_cast<int>(readLe16(modeInfo + kXResolutionOffset)) != width) continue;
    if (static_cast<int>(readLe16(modeInfo + kYResolutionOffset)) != height) continue;
    const int maskBits = modeInfo[kRedMaskOffset] + modeInfo[kGreenMaskOffset] + modeInfo[kBlueMaskOffset];
    // From 15 bpp up the mask sizes are summed, so 640x480 at 16 finds 0x111 (5 + 6 + 5) and
    // passes over 0x110 (5 + 5 + 5). Below 15, bits per pixel must match.
    if ((bpp >= 15 && maskBits == bpp) || modeInfo[kBitsPerPixelOffset] == bpp) return mode;
  }
  // With no match the result is 0, and setVesaMode(0) returns at once because 4F01h fails for it.
  std::memset(modeInfo, 0, sizeof modeInfo);
  return 0;
}

void setVesaMode(int mode) {
  RealModeRegisters r{};
  r.eax = 0x4F01;
  r.ecx = static_cast<uint32_t>(mode);
  realModeInterruptWithBuffer(kVideoInterrupt, r, modeInfo, kModeInfoSize);
  // A failed query returns before lfbAvailable is cleared, so it keeps its earlier value.
  if ((r.eax & 0xFFFF) != kVbeSuccess) return;
  lfbAvailable = 0;
  const uint32_t attributes = readLe16(modeInfo + kAttributesOffset);
  if ((attributes & kModeSupported) && (attributes & kModeLinearBuffer))
    lfbAvailable = static_cast<uint8_t>(mapLinearFrameBuffer(readLe32(modeInfo + kPhysBaseOffset)));
  // Only a mapped linear buffer makes the set request the linear mode, and only then does the
  // display follow it.
  if (lfbAvailable == 1) mode |= kLinearModeFlag;
  RealModeRegisters set{};
  set.eax = 0x4F02;
  set.ebx = static_cast<uint32_t>(mode);
  realModeInterrupt(kVideoInterrupt, set);
  // The line length is set to the X resolution only after a successful mode set.
  if ((set.eax & 0xFFFF) == kVbeSuccess) {
    RealModeRegisters line{};
    line.eax = 0x4F06;
    line.ebx = 0;
    line.ecx = readLe16(modeInfo + kXResolutionOffset);
    realModeInterrupt(kVideoInterrupt, line);
  }
}

void setVideoMode(int width, int height, int bpp) {
  // The back buffer is sized first, at the requested bpp; screenBpp becomes 16 only when the
  // 16-bit fallback maps a linear buffer.
  setScreenValues(width, height, bpp);
  setVesaMode(findVesaMode(width, height, bpp));
  if (lfbAvailable == 0 && bpp == 15) {
    setVesaMode(findVesaMode(width, height, 16));
    if (lfbAvailable) screenBpp = 16;
  }
  // Raised when neither the requested mode nor the fallback gave a linear buffer.
  if (lfbAvailable == 0) systemError("VESA Failure - Failed to change resolution\nUNIVBE Required\n", 0);
  screenPointer = lfbAddress;
}

// 320x240, at 16 bpp when use16bpp is set and at 15 otherwise.
void setDefaultVideoMode() { setVideoMode(320, 240, use16bpp ? 16 : 15); }

// Video memory, the next selector and the logical line length are kept as they are.
void resetVesa() {
  EmulatedHardware& hw = hardware();
  hw.modes = standardVbeModes();
  hw.faults = {};
  hw.mapped = false;
  hw.currentMode = 0;
  std::memset(modeInfo, 0, sizeof modeInfo);
  lfbAvailable = 0;
  lfbAddress = nullptr;
  lfbSelector = 0;
}

}  // namespace vrk
