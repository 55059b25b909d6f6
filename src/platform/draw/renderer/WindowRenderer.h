// Private to the platform: the renderer of one SDL window, shared by the
// drawing devices of every drawing control on it. It holds the renderer,
// the render target in use, the window's picture sheets and the pacing of
// presents, and puts the window's frame together from every surface at its
// place.
#pragma once

#include "draw/renderer/RenderDevice.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mapgame {

class TWindowRenderer {
public:
    // The renderer of Window: the one the devices on it share while one of
    // them holds it, else a new one, not open yet.
    static std::shared_ptr<TWindowRenderer> ForWindow(SDL_Window* Window);
    // A device on Window holds its renderer (open or not).
    static bool Held(SDL_Window* Window);

    explicit TWindowRenderer(SDL_Window* Window) : FWindow(Window) {}
    // Orphans the sheets still alive and destroys the renderer.
    ~TWindowRenderer();
    TWindowRenderer(const TWindowRenderer&) = delete;
    TWindowRenderer& operator=(const TWindowRenderer&) = delete;

    // Makes the renderer (accelerated where SDL can make one, else the
    // software one; it must render to textures and have an output) and sets
    // up pacing; succeeds at once when it is open already.
    TDeviceResult Open();
    bool IsOpen() const { return FRenderer != nullptr; }
    SDL_Renderer* Renderer() const { return FRenderer; }

    // Renders to Texture (nullptr: the window's output) from now on.
    bool SetTarget(SDL_Texture* Texture);
    // The texture is about to go: the target is the output again if it was.
    void TextureGone(SDL_Texture* Texture) {
        if (FCurrentTarget == Texture) SetTarget(nullptr);
    }

    // The devices whose surfaces the window's frame shows (not owned).
    void AddSurface(TRenderDevice& Surface);
    void RemoveSurface(TRenderDevice& Surface);
    // The sheets alive on the renderer (not owned).
    void AddSheet(TSheet& Sheet) { FSheets.push_back(&Sheet); }
    // A sheet about to go: every surface keeps what was drawn from it.
    void ForgetSheet(const TSheet& Sheet);

    // The window's output must be presented again.
    void MarkScreenStale() { FScreenStale = true; }
    // Presents the window's frame for From (see TDrawDevice::Present).
    void Present(TRenderDevice& From, bool Wait);
    // The window shows several surfaces and a waiting present came within
    // the last four refresh periods (see TDrawDevice::PresentBeforePaint).
    bool PresentedByWaits() const;

    using TSeen = TSeenOutput;
    TSeen SeenOutput() const;
    // Fills the seen output with Color, leaving the clip on it.
    void ClearSeen(const TSeen& Seen, TColor Color);
    void FillOutput(const SDL_Rect& Rect, TColor Color);

    // Reserved room for the draws batched into one call.
    std::vector<SDL_Vertex>& Vertices() { return FVertices; }
    std::vector<int>& Indices() { return FIndices; }

private:
    TDeviceResult Fail(TDeviceStep Step, bool Injected);

    SDL_Window* FWindow;
    SDL_Renderer* FRenderer = nullptr;
    // The window system places windows on its displays as asked (x11,
    // windows); on others a window's position says nothing of what is seen.
    bool FWindowPlaced = false;
    SDL_Texture* FCurrentTarget = nullptr; // nullptr: the window's output
    std::vector<TSheet*> FSheets;
    std::vector<TRenderDevice*> FSurfaces; // in the order they joined

    // What the last present showed: each surface's place, in FSurfaces'
    // order; a change of place presents the frame again.
    std::vector<TSurfacePlace> FShownPlaces;
    std::vector<TSurfacePlace> FPlaces;         // this frame's, in FSurfaces' order
    std::vector<SDL_Rect> FCovered;             // what each surface drawn covers of the seen output
    std::vector<std::size_t> FDrawOrder;        // indices into FSurfaces, lowest order first
    uint64_t FFrame = 0;                        // window frames begun by a waiting present
    TFramePacer::Clock::time_point FLastWait{}; // when the last one ended
    bool FWaited = false;                       // one has
    std::vector<SDL_Vertex> FVertices;
    std::vector<int> FIndices;

    void* FFinishGL = nullptr; // OpenGL's glFlush, with an OpenGL renderer
    bool FDriverWaits = false; // the driver's present really waits for the refresh
    bool FVSyncOn = false;     // the renderer's present waits right now
    int FFastWaitingPresents = 0;
    bool FScreenStale = true; // the window's output must be presented again
    TFramePacer FPacer;
};

} // namespace mapgame
