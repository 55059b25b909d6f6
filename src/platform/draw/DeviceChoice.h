// Private to the platform: which driver draws in a window, SDL's renderer
// (renderer/RendererDriver.h) or blits into the window's own surface
// (surface/BlitDriver.h). The setting MAPGAME_DRAW=surface|renderer forces one;
// otherwise the choice is automatic: the surface device where SDL's
// renderer would rasterise in software, else the renderer. The choice is
// per window (every device on one window is of one kind) and the automatic
// one is made once per process, at the first window that needs it.
#pragma once

#include "DrawDevice.h"
#include "draw/Driver.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace mapgame {

enum class TDrawKind { Renderer, Surface };

// What the setting's value asks for. Empty or absent asks for nothing; any
// other value than the two names asks for nothing and gives a Complaint,
// one line naming the accepted values.
struct TDrawSetting {
    bool Forced = false;
    TDrawKind Kind = TDrawKind::Renderer;
    std::string Complaint;
};
TDrawSetting ReadDrawSetting(const char* Value);

// True when an OpenGL renderer string names a software rasteriser
// (llvmpipe, softpipe, SwiftShader), whatever its case.
bool SoftwareRasteriser(const std::string& GLRenderer);

// What the automatic choice looks at.
struct TDrawFacts {
    bool KeepsRenderer = false; // the system draws only through the renderer (the browser)
    bool NoDisplay = false;     // SDL's dummy or offscreen video driver
    bool SoftwareAsked =
        false;              // SDL's renderer is asked to be its software one (SDL_RENDER_DRIVER)
    bool GLTried = false;   // an OpenGL context was tried on the window
    bool GLMade = false;    // and made
    std::string GLRenderer; // its renderer string
    bool OtherAccelerated =
        false; // SDL lists an accelerated driver beside OpenGL's (Direct3D, Metal)
};
// The surface device where there is no accelerated renderer (no display,
// SDL's software renderer asked for, no OpenGL and no other accelerated
// driver) or OpenGL's is a software rasteriser; the renderer otherwise, and
// always where the system keeps it.
TDrawKind AutomaticKind(const TDrawFacts& Facts);
// The facts for Window, asking SDL (an OpenGL context made and dropped on
// a window made for OpenGL).
TDrawFacts FactsOf(SDL_Window* Window);

// The kind for a window whose first device opens: forced by the setting
// (read now; a complaint about it goes to standard error), else the
// automatic choice. Forced to the surface device, a window whose surface
// SDL refuses is a failed step; chosen automatically (Automatic), the
// renderer draws there instead.
struct TDrawChoice {
    TDrawKind Kind = TDrawKind::Renderer;
    bool Automatic = false;
};
TDrawChoice ChooseDrawKind(SDL_Window* Window);
// A driver of Kind for Window, not opened yet.
std::unique_ptr<TDriver> MakeDriver(TDrawKind Kind, SDL_Window* Window);

} // namespace mapgame
