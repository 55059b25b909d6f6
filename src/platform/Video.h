// Private to the platform: SDL's video subsystem and the SDL window behind a
// window handle.
#pragma once

#include <mapgame/controls/Controls.h>

#include <SDL.h>

namespace mapgame {

inline SDL_Window* NativeWindow(TWindowHandle Handle) {
    return static_cast<SDL_Window*>(Handle);
}

// Starts SDL's video subsystem for one user; every successful start is
// matched by one StopVideo. False, with SDL's reason in SDL_GetError, when
// it cannot start.
bool StartVideo();
// Sends SDL's own log to the library's (LogLine); StartVideo does it too.
void RouteSdlLog();
void StopVideo();

} // namespace mapgame
