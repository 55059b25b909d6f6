// Private to the platform: the steps a test can make fail as if SDL had
// refused them, so that every error path can be driven without a broken
// machine. Only a build with the tests (MAPGAME_FAULT_SEAMS, set on the
// platform and its tests when MAPGAME_BUILD_TESTS is on) has the seam: its
// library answers that no step is to fail (NoFaults.cpp), and test programs
// link the switches that make one fail (tests/support/Faults.cpp, whose
// answer the linker takes before the library's). Every other build, the one
// installed and packaged among them, has no seam at all: no step can be
// made to fail, and no symbol of it is in the library.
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

#ifdef MAPGAME_FAULT_SEAMS
// True when the step is to fail.
bool FaultActive(TFault Fault);
#else
// No step fails: the build has no fault seam.
constexpr bool FaultActive(TFault) {
    return false;
}
#endif

} // namespace mapgame
