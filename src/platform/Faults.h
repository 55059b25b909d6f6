// Private to the platform: the steps a test can make fail as if SDL had
// refused them, so that every error path can be driven without a broken
// machine. The library itself answers that no step is to fail
// (NoFaults.cpp); only test programs link the switches that make one fail
// (tests/support/Faults.cpp, whose answer the linker takes before the
// library's), so no installed build has them.
#pragma once

namespace mapgame {

enum class TFault {
    VideoInit,      // starting SDL's video subsystem for the drawing system
    Screen,         // getting what draws into the window (a renderer, the window's surface)
    Offscreen,      // drawing into images off the screen
    Output,         // reading the size of the window's output
    Clip,           // clipping output to the control's visible part
    DrawingSurface, // making the drawing surface
    PictureSurface, // making a picture surface
    MessageBox,     // showing a message box
    WindowSurface,  // getting the window's own surface (the blit driver alone)
    Count
};

// True when the step is to fail.
bool FaultActive(TFault Fault);

} // namespace mapgame
