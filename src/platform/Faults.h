// A seam for test builds: makes chosen platform steps fail as if SDL had
// refused them, so every error path can be driven without a broken machine.
// Only a build with tests compiles it in (MAPGAME_FAULT_INJECTION); in the
// shipped library no step can be made to fail.
#pragma once

namespace mapgame {

enum class TFault {
    VideoInit,      // starting SDL's video subsystem for the drawing system
    CreateRenderer, // making any renderer for the window
    TargetTextures, // the renderer rendering to textures
    RendererOutput, // reading the renderer's output size
    ClipRect,       // clipping output to the control's visible part
    DrawingSurface, // making the drawing surface
    PictureSurface, // making a picture surface
    MessageBox,     // showing a message box
    Count
};

#ifdef MAPGAME_FAULT_INJECTION
bool FaultActive(TFault Fault);
void SetFault(TFault Fault, bool Active);
void ClearFaults();
#else
constexpr bool FaultActive(TFault) {
    return false;
}
#endif

} // namespace mapgame
