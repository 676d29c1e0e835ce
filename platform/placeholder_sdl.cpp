// SDL backends of the platform layer.
#include <SDL.h>

namespace vrk {
int sdlLinkedVersionMajor() {
  SDL_version version;
  SDL_GetVersion(&version);
  return version.major;
}
}  // namespace vrk
