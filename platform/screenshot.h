// The screenshot key's picture: the frame in the window as a PNG in the screenshot folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrk {

// Saves frame (width x height, 15- or 16-bit pixels) as folder/vrk-<tick>.png, making the
// folder when it is missing, and says on the error stream where it went. Without a frame
// (none shown yet, as while a part is prepared) or a folder (no home known) it says why
// nothing was saved and the show goes on; a folder or file that cannot be written asks for a
// run stop naming it.
void saveScreenshot(const std::string& folder, int64_t tick, const std::vector<uint8_t>& frame, int width, int height,
                    int bpp);

}  // namespace vrk
