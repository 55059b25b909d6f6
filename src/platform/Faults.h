// A seam for tests: makes chosen platform steps fail as if SDL had refused
// them, so every error path can be driven without a broken machine. Not part
// of the installed interface; nothing is injected unless a test asks.
#pragma once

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

bool FaultActive(TFault Fault);
void SetFault(TFault Fault, bool Active);
void ClearFaults();
