// The picture readers that load scene textures: packed pictures, PCX and fog tables.
#pragma once

#include "engine/texture_script.h"

namespace vrk {

// Readers backed by the packed-picture, PCX and fog-table code of this folder.
TexturePictureReaders imageTextureReaders();

}  // namespace vrk
