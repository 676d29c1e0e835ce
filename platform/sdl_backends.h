// The SDL backends of the platform layer (display_sdl.cpp, audio_sdl.cpp), linked into
// the program only; the core library and the tests never need SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/sound_kit.h"

namespace vrk {

// A window showing the frames integer-scaled (scale x, aspect kept); Alt+Enter and F11
// toggle fullscreen; F12 and Pause are the viewer's keys; closing it holds Escape; vsync
// waits for the screen's refresh on each frame. nullptr with a reason when SDL cannot open
// a display.
std::unique_ptr<Display> createSdlDisplay(int scale, bool fullscreen, bool vsync, std::string& error);

// An SDL audio output pulling 16-bit stereo frames at rate from render.
std::unique_ptr<AudioDevice> createSdlAudioDevice(int rate, AudioRender render, std::string& error);

// "SDL X" as loaded (and as built, where that differs), for --version.
std::string sdlLibraryVersion();
// "screen 60 Hz (x11)": the refresh rate of the first screen where a display is reachable
// and SDL knows it, for --version; empty otherwise.
std::string sdlScreenText();

}  // namespace vrk
