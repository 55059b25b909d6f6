// Private to the platform: SDL's events turned into the calls of the forms
// and the application they are aimed at.
#pragma once

#include <SDL.h>

namespace mapgame {

class TApplication;

// Hands one event to the application, or to the form whose window it is
// aimed at; events of windows no form of the application has are dropped.
void DispatchEvent(TApplication& App, const SDL_Event& Event);

} // namespace mapgame
