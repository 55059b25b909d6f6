// Private to the platform: SDL's events turned into the calls of the forms
// and the application they are aimed at.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace mapgame {

class TApplication;

// Hands one event to the application, or to the form whose window it is
// aimed at; events of windows no form of the application has are dropped.
void DispatchEvent(TApplication& App, const SDL_Event& Event);

// The kind of an event, to tell the errors its handlers raise from others':
// its type, with a window event's own kind in the low byte.
uint32_t EventKind(const SDL_Event& Event);
// Queues the event that paints the controls whose repaint a form queued
// (TForm::WindowRepaintQueued) for the window; false when SDL's queue
// refused it.
bool PostRepaint(uint32_t WindowID);

// The window an event is aimed at, or 0 for none.
uint32_t EventWindowID(const SDL_Event& Event);

} // namespace mapgame
