/*
 * Starts and stops SDL's video subsystem; StartVideo reports success as true.
 */
#include "window/Video.h"

namespace mapgame {

bool StartVideo() {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace mapgame
