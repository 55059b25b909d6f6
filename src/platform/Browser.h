// Private to the platform: what stands for the desktop's window system when
// the program runs in a web page (Emscripten). The page's canvas with id
// "canvas" is the form's window. Compiled into the browser build only.
#pragma once

#include <cstdint>
#include <string>

namespace mapgame {

class TApplication;

// The program's path as the page's runtime gives it (its argv[0]); the web
// build names it after the program's script, such as "mapgame.js".
std::string BrowserProgramPath();

// Makes the canvas focusable and lets a press on it take the keyboard focus,
// and from then on reports the focus to the window WindowID as SDL focus
// events: the window has the focus while the page is visible, the browser
// window has the focus and the canvas holds it. On losing it every key held
// is released, since the releases no longer reach the canvas. A resize of
// the browser window, which clears the canvas, exposes the window.
void BrowserWatchFocus(uint32_t WindowID);

// Gives the canvas the keyboard focus, as a desktop window takes it when it
// is shown.
void BrowserFocusCanvas();

// Runs App's message loop from the browser's frame callback and returns to
// the browser instead of to the caller: each frame handles every waiting
// event, one pass each, then the idle step once; the browser shows the frame
// when the callback returns. While the idle step asks to wait for events as
// long as it likes, no frame runs until an event arrives. Stops when App is
// terminated.
[[noreturn]] void BrowserRunLoop(TApplication& App);

} // namespace mapgame
