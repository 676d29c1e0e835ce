// Every scene part in the remaster mode: run at scale 1 and at scale 2 on the same short
// module, frame for frame the same moment (the random numbers are drawn in the same order),
// so each 2x frame must look like its 1x frame enlarged: a part that kept a 320x240 position
// in the large frame (a centre, a shift, a whole-frame effect left at the corner) would put
// its picture elsewhere. The 2x frames must also hold detail finer than a 2x2 block, and the
// draw list of the scene must be the same faces in the same order at both scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "parts/cquche_scene.h"
#include "parts/credits_scene.h"
#include "parts/fan_scene.h"
#include "parts/plain_scenes.h"
#include "parts/tunnel.h"
#include "part_fixture.h"
#include "video/framebuffer.h"
#include "video/remaster.h"

namespace vrk {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// What a run shows: each frame sampled at the top-left pixel of every scale x scale block
// (a 320x240 picture), how many frames hold a block that is not one colour, and the draw
// list of the current scene at each frame, as face numbers in draw order.
struct Shown {
  std::vector<std::vector<uint16_t>> frames;
  int finerFrames = 0;
  std::vector<std::vector<int>> drawLists;
};

// Face numbers in the order of the scene's meshes, so that two loads of a scene compare.
std::map<const Face*, int> faceNumbers(const Scene& scene) {
  std::map<const Face*, int> numbers;
  for (int32_t m = 0; m < scene.nbrmesh; ++m) {
    for (int32_t f = 0; f < scene.mesh[m].nbrface; ++f) numbers[&scene.mesh[m].face[f]] = static_cast<int>(numbers.size());
  }
  return numbers;
}

class SamplingDisplay : public HeadlessDisplay {
 public:
  explicit SamplingDisplay(Shown& shown) : shown_(shown) {}
  void present(const uint8_t* pixels, int width, int height, int bpp) override {
    HeadlessDisplay::present(pixels, width, height, bpp);
    const int scale = width / kWidth;
    ASSERT_EQ(width, kWidth * scale);
    ASSERT_EQ(height, kHeight * scale);
    const auto* p = reinterpret_cast<const uint16_t*>(pixels);
    std::vector<uint16_t> sampled(kWidth * kHeight);
    bool finer = false;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint16_t* block = p + static_cast<size_t>(y) * scale * width + static_cast<size_t>(x) * scale;
        sampled[y * kWidth + x] = block[0];
        if (scale > 1) finer = finer || block[width + 1] != block[0] || block[1] != block[0];
      }
    }
    if (scale > 1 && finer) ++shown_.finerFrames;
    shown_.frames.push_back(std::move(sampled));
    std::vector<int> list;
    if (currentScene && currentScene->bsortBuffer1) {
      if (numbers_.empty()) numbers_ = faceNumbers(*currentScene);
      for (int32_t i = 0; i < currentScene->nbrsort; ++i) {
        SortItem* item = currentScene->bsortBuffer1[i].item;
        list.push_back(item && item->kind == kSortFace ? numbers_[faceOfSortItem(item)] : -1);
      }
    }
    shown_.drawLists.push_back(std::move(list));
  }

 private:
  Shown& shown_;
  std::map<const Face*, int> numbers_;
};

struct RemasterCase {
  const char* name;
  void (*load)();
  void (*run)();
  void (*release)();
  std::vector<int> rows;  // rows of each position of the module played
  int ticksPerRow;
  uint32_t endPosition;   // musicPosition when the run returns
  int64_t escapeAt = -1;  // Escape held from this tick of the run on; -1: never
};

std::vector<int> tunnelRows() {
  std::vector<int> rows = test::evenRows(27, 1);
  rows[20] = rows[21] = 8;
  rows[22] = 60;
  return rows;
}

void loadFan() { initVentilo(); }
void runFan() {
  centerX = 160.0f;  // as the show leaves it
  centerY = 120.0f;
  runFanScene();
}

const RemasterCase kCases[] = {
    {"credits", loadCreditsScene, runCreditsScene, freeCreditsScene, {4, 40, 20, 64, 64, 4}, 1, 5},
    // Positions 5 and 6 shake and flash, 7 and 8 twirl.
    // Escape ends the picture tail after position 9.
    {"fan", loadFan, runFan, freeFanScene, {2, 2, 2, 2, 2, 64, 64, 64, 16, 40, 2, 2}, 2, 9, (10 + 3 * 64 + 16) * 2 + 20},
    {"cquche", loadCqucheScene, runCqucheScene, freeCqucheScene, {16, 2, 2, 16, 2}, 1, 4},
    {"incub", loadIncubScene, runIncubScene, freeIncubScene, {2, 2, 2, 2, 2, 2, 8, 8, 2, 2}, 2, 8},
    {"oeil", loadOeilScene, runOeilScene, freeOeilScene, test::evenRows(12, 2), 2, 11},
    {"acces", loadAccesScene, runAccesScene, freeAccesScene, test::evenRows(35, 1), 1, 34},
    {"final", loadFinalScene, runFinalScene, freeFinalScene, {1, 1, 1, 1, 1, 1, 200}, 1, 6},
    // Position 5 rows 0 to 29 turn the frame grey.
    {"nouvo", loadNouvoScene, runNouvoScene, freeNouvoScene, {2, 2, 2, 2, 2, 40, 2, 2, 2}, 2, 8},
    {"tunnel", loadTunnel, runTunnel, [] {}, tunnelRows(), 1, 26},
};

class RemasterParts : public test::PartTest {
 protected:
  Shown runAt(const RemasterCase& c, int scale) {
    resetShowState();
    setRemasterScale(scale);
    Shown shown;
    startEngine(c.rows, c.ticksPerRow);
    // The frames from here on, Escape held from a tick counted from here.
    PlatformOptions options;
    if (c.escapeAt >= 0) options.holds = {{kKeyEscape, c.escapeAt, -1}};
    configurePlatform(options, std::make_unique<SamplingDisplay>(shown));
    keyboardInstall();
    c.load();
    c.run();
    EXPECT_EQ(musicPosition, c.endPosition) << platformTicks() << " ticks " << shown.frames.size() << " frames";
    c.release();
    stopModule();
    return shown;
  }
};

// Largest difference of the three channels of two RGB555 pixels.
int channelDistance(uint16_t a, uint16_t b) {
  int most = 0;
  for (int shift : {0, 5, 10}) most = std::max(most, std::abs(((a >> shift) & 31) - ((b >> shift) & 31)));
  return most;
}

// Share of the pixels of two 320x240 pictures more than a few levels apart.
double differingShare(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  int differing = 0;
  for (size_t i = 0; i < a.size(); ++i) differing += channelDistance(a[i], b[i]) > 6;
  return static_cast<double>(differing) / static_cast<double>(a.size());
}

bool isGrey(uint16_t p) { return (p & 31) == ((p >> 5) & 31) && (p & 31) == ((p >> 10) & 31); }

// Rows above the picture nouvo adds over its grey frame.
constexpr int kGreyCheckedRows = 100;

int greyFrames(const Shown& shown) {
  return static_cast<int>(std::count_if(shown.frames.begin(), shown.frames.end(), [](const std::vector<uint16_t>& f) {
    const auto top = f.begin() + kWidth * kGreyCheckedRows;
    return std::all_of(f.begin(), top, isGrey) && std::any_of(f.begin(), top, [&](uint16_t p) { return p != f[0]; });
  }));
}

TEST_F(RemasterParts, EveryScenePartIsComposedAtTheLargeScale) {
  for (const RemasterCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Shown exact = runAt(c, 1);
    const Shown large = runAt(c, 2);
    ASSERT_GT(exact.frames.size(), 20u);
    ASSERT_EQ(large.frames.size(), exact.frames.size());
    double worst = 0.0, sum = 0.0;
    for (size_t f = 0; f < exact.frames.size(); ++f) {
      const double share = differingShare(exact.frames[f], large.frames[f]);
      worst = std::max(worst, share);
      sum += share;
    }
    const double mean = sum / static_cast<double>(exact.frames.size());
    EXPECT_LT(mean, 0.06) << "worst frame " << worst;
    EXPECT_LT(worst, 0.25) << "mean " << mean;
    EXPECT_GT(large.finerFrames, static_cast<int>(large.frames.size()) / 2);
    int listsDiffering = 0;
    for (size_t f = 0; f < exact.drawLists.size(); ++f) listsDiffering += large.drawLists[f] != exact.drawLists[f];
    EXPECT_EQ(listsDiffering, 0);
    // Grey pictures (nouvo's grey phase, not a flat white or black): as many at both scales.
    EXPECT_EQ(greyFrames(large), greyFrames(exact));
    if (std::string(c.name) == "nouvo") {
      EXPECT_GT(greyFrames(exact), 5);
    }
  }
}

}  // namespace
}  // namespace vrk
