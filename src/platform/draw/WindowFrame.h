// Private to the platform: the frame of one SDL window, shared by the
// drawing devices of every drawing control on it. It holds the window's
// driver (chosen when the first device opens on the window), the window's
// sheets and the pacing of presents, and puts the window's frame together
// from every device's drawing surface at its place: which surfaces show,
// in which order, whether they tile the window, whether anything changed,
// and when a present waits for the display.
#pragma once

#include "DrawDevice.h"
#include "draw/Driver.h"
#include "draw/FramePacer.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mapgame {

class TCoreDevice;

// The part of a window's output that is drawn: all of it (Whole), unless
// most of the window lies off its displays; then the part on them, empty
// when none is. Output off the displays is never seen, and filling it costs
// what a window far larger than its display costs: gigabytes touched.
struct TSeenOutput {
    SDL_Rect Rect;
    bool Whole;
};
// The seen part of Window's output of OutW x OutH pixels; Placed says that
// the window system places windows on its displays as asked (elsewhere a
// window's position says nothing of what is seen: all of it is).
TSeenOutput SeenPartOf(SDL_Window* Window, int OutW, int OutH, bool Placed);

class TWindowFrame {
public:
    // The frame of Window: the one the devices on it share while one of
    // them holds it, else a new one, not open yet.
    static std::shared_ptr<TWindowFrame> ForWindow(SDL_Window* Window);

    explicit TWindowFrame(SDL_Window* Window) : FWindow(Window) {}
    // Orphans the sheets still alive, then the driver goes.
    ~TWindowFrame();
    TWindowFrame(const TWindowFrame&) = delete;
    TWindowFrame& operator=(const TWindowFrame&) = delete;

    // Chooses the window's driver (DeviceChoice.h) and opens it, step by
    // step; succeeds at once when it is open already. A failed start leaves
    // no driver: the next one chooses again.
    TDeviceResult Open();
    bool IsOpen() const { return FDriver != nullptr; }
    TDriver& Driver() const { return *FDriver; }

    // The devices whose surfaces the window's frame shows (not owned).
    void Join(TCoreDevice& Device);
    void Leave(TCoreDevice& Device);
    // The sheets alive for the window (not owned).
    void AddSheet(TSheet& Sheet) { FSheets.push_back(&Sheet); }
    // A sheet about to go: every device keeps what was drawn from it.
    void ForgetSheet(const TSheet& Sheet);

    // The window's output must be put whole again (it was uncovered, or a
    // surface went).
    void MarkScreenStale() { FScreenStale = true; }
    // Presents the window's frame for From (see TDrawDevice::Present).
    void Present(TCoreDevice& From, bool Wait);
    // The window shows several surfaces and a waiting present came within
    // the last four refresh periods (see TDrawDevice::PresentBeforePaint).
    bool PresentedByWaits() const;

private:
    TDeviceResult OpenDriver();
    // Puts the frame within Area (window pixels) on the screen.
    void Compose(const SDL_Rect& Area, const TSeenOutput& Seen, int OutW, int OutH,
                 std::size_t Drawn, TColor Around);
    // The surface of device I is put this frame.
    bool Drawable(std::size_t I) const;

    SDL_Window* FWindow;
    std::unique_ptr<TDriver> FDriver; // while open
    // The window system places windows on its displays as asked (x11,
    // windows); on others a window's position says nothing of what is seen.
    bool FWindowPlaced = false;
    std::vector<TSheet*> FSheets;
    std::vector<TCoreDevice*> FDevices; // in the order they joined

    std::vector<TSurfacePlace> FShownPlaces;    // what the last present showed, in FDevices' order
    std::vector<TSurfacePlace> FPlaces;         // this frame's
    std::vector<std::size_t> FDrawOrder;        // indices into FDevices, lowest order first
    std::vector<SDL_Rect> FAreas;               // the parts of the window put this frame
    std::vector<SDL_Rect> FCovered;             // scratch: what each surface covers of an area
    int FShownW = 0, FShownH = 0;               // the output's size at the last present
    uint64_t FFrame = 0;                        // window frames begun by a waiting present
    TFramePacer::Clock::time_point FLastWait{}; // when the last one ended
    bool FWaited = false;                       // one has
    bool FScreenStale = true;
    TFramePacer FPacer;
};

} // namespace mapgame
