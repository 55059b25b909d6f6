// The choice of driver: the setting, the automatic choice, and the driver
// made for a window.
#include "draw/DeviceChoice.h"

#include <mapgame/controls/SysUtils.h>

#include "os/Os.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

namespace mapgame {

TDrawSetting ReadDrawSetting(const char* Value) {
    TDrawSetting Setting;
    // A null or empty value asks for nothing: the default, not forced, with no complaint.
    if (!Value || !*Value) return Setting;
    // The names must match exactly, in lower case.
    if (std::strcmp(Value, "surface") == 0) {
        Setting.Forced = true;
        Setting.Kind = TDrawKind::Surface;
    } else if (std::strcmp(Value, "renderer") == 0) {
        Setting.Forced = true;
        Setting.Kind = TDrawKind::Renderer;
    } else {
        Setting.Complaint = std::string("MAPGAME_DRAW=") + Value +
                            " is not understood (accepted: surface, renderer); choosing by itself";
    }
    return Setting;
}

bool SoftwareRasteriser(const std::string& GLRenderer) {
    std::string Lower = GLRenderer;
    // Each byte is passed to tolower as an unsigned char, so bytes above 127 are handled properly.
    std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    for (const char* Name : {"llvmpipe", "softpipe", "swiftshader"})
        if (Lower.find(Name) != std::string::npos) return true;
    return false;
}

TDrawKind AutomaticKind(const TDrawFacts& Facts) {
    // The checks are ordered: a kept renderer wins, then no display or software asked, then what
    // OpenGL reported, and only then the other drivers.
    if (Facts.KeepsRenderer) return TDrawKind::Renderer;
    if (Facts.NoDisplay || Facts.SoftwareAsked) return TDrawKind::Surface;
    // Trying OpenGL without getting a renderer string falls through to the check of the other
    // drivers.
    if (Facts.GLMade)
        return SoftwareRasteriser(Facts.GLRenderer) ? TDrawKind::Surface : TDrawKind::Renderer;
    return Facts.OtherAccelerated ? TDrawKind::Renderer : TDrawKind::Surface;
}

TDrawFacts FactsOf(SDL_Window* Window) {
    TDrawFacts Facts;
    Facts.KeepsRenderer = os::KeepsRenderer();
    // Each early return leaves the facts not yet gathered at their defaults.
    if (Facts.KeepsRenderer) return Facts;
    const char* Driver = SDL_GetCurrentVideoDriver();
    Facts.NoDisplay =
        !Driver || std::strcmp(Driver, "dummy") == 0 || std::strcmp(Driver, "offscreen") == 0;
    if (Facts.NoDisplay) return Facts;
    const char* Asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    Facts.SoftwareAsked = Asked && SDL_strcasecmp(Asked, "software") == 0;
    if (Facts.SoftwareAsked) return Facts;
    // The renderer string of OpenGL's context on this window: what SDL's
    // OpenGL renderer would draw with.
    if (Window && (SDL_GetWindowFlags(Window) & SDL_WINDOW_OPENGL)) {
        Facts.GLTried = true;
        if (SDL_GLContext Context = SDL_GL_CreateContext(Window)) {
            void* GetString = SDL_GL_GetProcAddress("glGetString");
            // A null name, or no glGetString at all, leaves GLMade false and GLRenderer empty.
            const char* Name = GetString ? os::CallGLGetString(GetString, 0x1F01) : nullptr;
            Facts.GLMade = Name != nullptr;
            if (Name) Facts.GLRenderer = Name;
            SDL_GL_DeleteContext(Context);
        }
    }
    for (int I = 0; I < SDL_GetNumRenderDrivers(); ++I) {
        SDL_RendererInfo Info{};
        if (SDL_GetRenderDriverInfo(I, &Info) != 0 || !Info.name) continue;
        // Any listed driver other than "software" and those whose names begin with "opengl" counts
        // as accelerated.
        if (std::strcmp(Info.name, "software") != 0 && std::strncmp(Info.name, "opengl", 6) != 0)
            Facts.OtherAccelerated = true;
    }
    return Facts;
}

namespace {

// The automatic choice, once made.
std::optional<TDrawKind>& ChosenByItself() {
    static std::optional<TDrawKind> Kind;
    return Kind;
}

} // namespace

TDrawChoice ChooseDrawKind(SDL_Window* Window) {
    TDrawChoice Choice;
    // The variable is read on every call, so it applies to each window as it opens, and a bad
    // value is logged each time.
    const TDrawSetting Setting = ReadDrawSetting(SDL_getenv("MAPGAME_DRAW"));
    if (!Setting.Complaint.empty()) LogLine(Setting.Complaint);
    if (Setting.Forced) {
        Choice.Kind = Setting.Kind;
        return Choice;
    }
    Choice.Automatic = true;
    std::optional<TDrawKind>& Chosen = ChosenByItself();
    // The facts are gathered only for the first window chosen automatically; every later automatic
    // window reuses that kind.
    if (!Chosen) Chosen = AutomaticKind(FactsOf(Window));
    Choice.Kind = *Chosen;
    return Choice;
}

std::unique_ptr<TDriver> MakeDriver(TDrawKind Kind, SDL_Window* Window) {
    // The surface kind gets the blit driver, and the renderer kind gets the renderer driver.
    return Kind == TDrawKind::Surface ? MakeBlitDriver(Window) : MakeRendererDriver(Window);
}

} // namespace mapgame
