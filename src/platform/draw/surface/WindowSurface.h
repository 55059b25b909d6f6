// Private to the platform: the part of one SDL window shared by the surface
// devices of every drawing control on it: the window's own surface, the
// window's picture sheets and the pacing of presents. It composes the
// window's frame from every device's surface at its place and shows the
// parts that changed.
#pragma once

#include "draw/FramePacer.h"
#include "draw/renderer/RenderDevice.h"
#include "draw/surface/SurfaceDevice.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mapgame {

class TWindowSurface {
public:
    // The part of Window the surface devices on it share while one of them
    // holds it, else a new one, not open yet.
    static std::shared_ptr<TWindowSurface> ForWindow(SDL_Window* Window);
    // A device on Window holds its part (open or not).
    static bool Held(SDL_Window* Window);

    explicit TWindowSurface(SDL_Window* Window) : FWindow(Window) {}
    // Orphans the sheets still alive.
    ~TWindowSurface();
    TWindowSurface(const TWindowSurface&) = delete;
    TWindowSurface& operator=(const TWindowSurface&) = delete;

    // Gets the window's own surface (SDL's framebuffer of the window, not
    // one through a renderer) and sets up pacing; succeeds at once when it
    // is open already. The steps fail as the renderer's do: Renderer when
    // SDL gives the window no surface.
    TDeviceResult Open();
    bool IsOpen() const { return FOpen; }
    SDL_Window* Window() const { return FWindow; }

    // The devices whose surfaces the window's frame shows (not owned).
    void AddSurface(TSurfaceDevice& Surface);
    void RemoveSurface(TSurfaceDevice& Surface);
    // The sheets alive for the window (not owned).
    void AddSheet(TSurfaceSheet& Sheet) { FSheets.push_back(&Sheet); }
    void ForgetSheet(const TSurfaceSheet& Sheet);

    // The window's whole surface must be shown again.
    void MarkScreenStale() { FScreenStale = true; }
    // Presents the window's frame for From (see TDrawDevice::Present).
    void Present(TSurfaceDevice& From, bool Wait);
    // The window shows several surfaces and a waiting present came within
    // the last four refresh periods (see TDrawDevice::PresentBeforePaint).
    bool PresentedByWaits() const;

private:
    // Composes the frame within Area (window pixels) onto Screen.
    void Compose(SDL_Surface* Screen, const SDL_Rect& Area, TColor Around);

    SDL_Window* FWindow;
    bool FOpen = false;
    // The window system places windows on its displays as asked (x11,
    // windows); on others a window's position says nothing of what is seen.
    bool FWindowPlaced = false;
    std::vector<TSurfaceSheet*> FSheets;
    std::vector<TSurfaceDevice*> FSurfaces; // in the order they joined

    std::vector<TSurfacePlace> FShownPlaces; // what the last present showed, in FSurfaces' order
    std::vector<TSurfacePlace> FPlaces;      // this frame's
    std::vector<std::size_t> FDrawOrder;     // indices into FSurfaces, lowest order first
    std::vector<SDL_Rect> FAreas;            // the parts of the window composed this frame
    std::vector<SDL_Rect> FCovered;          // scratch: what each surface covers of an area
    int FShownW = 0, FShownH = 0;            // the window surface's size at the last present
    uint64_t FFrame = 0;                     // window frames begun by a waiting present
    TFramePacer::Clock::time_point FLastWait{};
    bool FWaited = false;
    bool FScreenStale = true;
    TFramePacer FPacer;
};

} // namespace mapgame
