// The part of one SDL window shared by its surface devices: the window's own
// surface, its sheets, and the window's frame composed from every device's
// surface at its place, paced once per window frame, showing only the
// rectangles that changed.
#include "draw/surface/WindowSurface.h"

#include "Faults.h"
#include "draw/PerWindow.h"
#include "draw/SheetPixels.h"
#include "os/Os.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mapgame {

namespace {

// The parts alive, by window.
TPerWindow<TWindowSurface>& Parts() {
    static TPerWindow<TWindowSurface> List;
    return List;
}

// Up to this many changed rectangles are shown one by one; more are shown
// as the one that bounds them.
constexpr std::size_t kMaxAreas = 8;

} // namespace

std::shared_ptr<TWindowSurface> TWindowSurface::ForWindow(SDL_Window* Window) {
    return Parts().ForWindow(Window);
}

bool TWindowSurface::Held(SDL_Window* Window) {
    return Parts().Held(Window);
}

TWindowSurface::~TWindowSurface() {
    for (TSurfaceSheet* Sheet : FSheets)
        Sheet->Orphan();
}

TDeviceResult TWindowSurface::Open() {
    if (FOpen) return {};
    const char* Driver = SDL_GetCurrentVideoDriver();
    FWindowPlaced =
        Driver && (std::strcmp(Driver, "x11") == 0 || std::strcmp(Driver, "windows") == 0);
    // The window system's own framebuffer (shared memory on X11), not one
    // that SDL would put on a renderer's texture: SDL decides that at the
    // first window surface, and a setting in the environment still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    bool Injected = FaultActive(TFault::CreateRenderer) || FaultActive(TFault::WindowSurface);
    if (Injected || !SDL_GetWindowSurface(FWindow))
        return TDeviceResult{TDeviceStep::Renderer,
                             Injected ? "failure injected by a test" : SDL_GetError()};
    // The window surface is always a target of blits.
    if (FaultActive(TFault::TargetTextures))
        return TDeviceResult{TDeviceStep::TargetTextures, "failure injected by a test"};
    if (FaultActive(TFault::RendererOutput))
        return TDeviceResult{TDeviceStep::Output, "failure injected by a test"};
    SDL_DisplayMode Mode{};
    const int Display = SDL_GetWindowDisplayIndex(FWindow);
    FPacer.SetRate(
        Display >= 0 && SDL_GetCurrentDisplayMode(Display, &Mode) == 0 ? Mode.refresh_rate : 0);
    FScreenStale = true;
    FOpen = true;
    return {};
}

void TWindowSurface::AddSurface(TSurfaceDevice& Surface) {
    if (std::find(FSurfaces.begin(), FSurfaces.end(), &Surface) != FSurfaces.end()) return;
    FSurfaces.push_back(&Surface);
    // Room for each frame's lists, so that presents allocate nothing.
    FPlaces.reserve(FSurfaces.size());
    FShownPlaces.reserve(FSurfaces.size());
    FDrawOrder.reserve(FSurfaces.size());
    FCovered.reserve(FSurfaces.size());
    FAreas.reserve(kMaxAreas + FSurfaces.size());
    // It joins the window frame under way: its first waiting present does
    // not wait again.
    Surface.WaitedFrame = FFrame;
    FShownPlaces.clear(); // the next present shows the window whole
    FScreenStale = true;
}

void TWindowSurface::RemoveSurface(TSurfaceDevice& Surface) {
    FSurfaces.erase(std::remove(FSurfaces.begin(), FSurfaces.end(), &Surface), FSurfaces.end());
    FShownPlaces.clear();
    FScreenStale = true;
}

void TWindowSurface::ForgetSheet(const TSurfaceSheet& Sheet) {
    for (TSurfaceDevice* Surface : FSurfaces)
        Surface->ForgetSheet(Sheet);
    FSheets.erase(std::remove(FSheets.begin(), FSheets.end(), &Sheet), FSheets.end());
}

bool TWindowSurface::PresentedByWaits() const {
    return FSurfaces.size() > 1 && FWaited &&
           TFramePacer::Clock::now() - FLastWait < 4 * FPacer.GetPeriod();
}

namespace {

// Where a surface of W x H pixels lands for Place: centred in its control.
SDL_Rect Landing(const TSurfacePlace& P, int W, int H) {
    return SDL_Rect{P.Control.X + (P.Control.W - W) / 2, P.Control.Y + (P.Control.H - H) / 2, W, H};
}

// The part of the window a surface's pixels show in: its landing, within
// its control and its parents.
bool Visible(const TSurfacePlace& P, int W, int H, SDL_Rect& Out) {
    const SDL_Rect Dst = Landing(P, W, H);
    const SDL_Rect Control{P.Control.X, P.Control.Y, std::max(P.Control.W, 1),
                           std::max(P.Control.H, 1)};
    const SDL_Rect Parents{P.Clip.X, P.Clip.Y, P.Clip.W, P.Clip.H};
    SDL_Rect A{};
    return SDL_IntersectRect(&Dst, &Control, &A) && SDL_IntersectRect(&A, &Parents, &Out);
}

// True when From's pixels can be copied into To as they are: both 32 bits
// a pixel with the colours at the same places (To's fourth byte, unused or
// alpha, then gets From's alpha, which the window system ignores).
bool SameLayout(const SDL_Surface* From, const SDL_Surface* To) {
    const SDL_PixelFormat* F = From->format;
    const SDL_PixelFormat* T = To->format;
    return F->BytesPerPixel == 4 && T->BytesPerPixel == 4 && F->Rmask == T->Rmask &&
           F->Gmask == T->Gmask && F->Bmask == T->Bmask && (T->Amask == 0 || T->Amask == F->Amask);
}

} // namespace

void TWindowSurface::Compose(SDL_Surface* Screen, const SDL_Rect& Area, TColor Around) {
    // Nothing needs filling where the surfaces drawn tile the area between
    // them (one filling it, maps side by side).
    FCovered.clear();
    int64_t CoveredArea = 0;
    for (std::size_t I : FDrawOrder) {
        SDL_Surface* Pixels = FSurfaces[I]->Contents();
        if (!FPlaces[I].Shown || !Pixels) continue;
        SDL_Rect Seen{}, Part{};
        if (!Visible(FPlaces[I], Pixels->w, Pixels->h, Seen) ||
            !SDL_IntersectRect(&Seen, &Area, &Part))
            continue;
        FCovered.push_back(Part);
        CoveredArea += int64_t{Part.w} * Part.h;
    }
    bool Overlap = false;
    for (std::size_t I = 0; I < FCovered.size() && !Overlap; ++I)
        for (std::size_t J = I + 1; J < FCovered.size() && !Overlap; ++J)
            Overlap = SDL_HasIntersection(&FCovered[I], &FCovered[J]) == SDL_TRUE;
    if (Overlap || CoveredArea != int64_t{Area.w} * Area.h) {
        SDL_Rect Fill = Area;
        SDL_FillRect(
            Screen, &Fill,
            SDL_MapRGB(Screen->format, Around & 0xFF, (Around >> 8) & 0xFF, (Around >> 16) & 0xFF));
    }
    const SDL_Rect Whole{0, 0, Screen->w, Screen->h};
    for (std::size_t I : FDrawOrder) {
        SDL_Surface* Pixels = FSurfaces[I]->Contents();
        if (!FPlaces[I].Shown || !Pixels) continue;
        SDL_Rect Seen{}, Within{}, Part{};
        if (!Visible(FPlaces[I], Pixels->w, Pixels->h, Seen) ||
            !SDL_IntersectRect(&Seen, &Area, &Within) || !SDL_IntersectRect(&Within, &Whole, &Part))
            continue;
        const SDL_Rect Dst = Landing(FPlaces[I], Pixels->w, Pixels->h);
        SDL_Rect Src{Part.x - Dst.x, Part.y - Dst.y, Part.w, Part.h};
        FSurfaces[I]->ContentsFor(Src);
        if (SameLayout(Pixels, Screen))
            CopyRows(Pixels, Src, Screen, Part);
        else
            SDL_BlitSurface(Pixels, &Src, Screen, &Part);
    }
}

void TWindowSurface::Present(TSurfaceDevice& From, bool Wait) {
    // A waiting present begins a new window frame when its surface already
    // took part in the one under way; otherwise it joins that frame and
    // does not wait again (as the renderer's presents).
    const bool NewFrame = Wait && From.WaitedFrame == FFrame;
    if (Wait) {
        if (NewFrame) {
            ++FFrame;
            FWaited = true;
        }
        From.WaitedFrame = FFrame;
    }
    // A waiting present shows what every surface has drawn so far; one that
    // does not wait, what its own surface has drawn (the others' changes
    // wait for theirs, unless the window is composed whole).
    const auto Shows = [&](const TSurfaceDevice& S) { return Wait || &S == &From; };
    for (TSurfaceDevice* Surface : FSurfaces)
        if (Shows(*Surface)) Surface->Realize();
    SDL_Surface* Screen = SDL_GetWindowSurface(FWindow);
    FPlaces.clear();
    bool Changed = FScreenStale;
    for (TSurfaceDevice* Surface : FSurfaces) {
        FPlaces.push_back(Surface->Place());
        Changed = Changed || (Shows(*Surface) && Surface->Changed());
    }
    // A new size of the window is a new window surface, blank.
    const bool Resized = Screen && (Screen->w != FShownW || Screen->h != FShownH);
    const bool Whole = FScreenStale || Resized || FPlaces != FShownPlaces;
    // Presenting what the window already shows would show nothing new.
    if (!Changed && !Whole) Screen = nullptr;
    if (!Screen) {
        if (NewFrame) {
            FPacer.WaitForRefresh();
            FLastWait = TFramePacer::Clock::now();
        }
        return;
    }

    FDrawOrder.clear();
    for (std::size_t I = 0; I < FSurfaces.size(); ++I)
        FDrawOrder.push_back(I);
    // Sorted in place, ties in joining order.
    std::sort(FDrawOrder.begin(), FDrawOrder.end(), [this](std::size_t A, std::size_t B) {
        return FPlaces[A].Order != FPlaces[B].Order ? FPlaces[A].Order < FPlaces[B].Order : A < B;
    });
    const TColor Around = FDrawOrder.empty() ? clBlack : FPlaces[FDrawOrder.front()].Around;

    // Only what is seen of the window is composed (a window far larger
    // than its display would cost gigabytes a frame otherwise): all of it
    // when the frame is new, else the changed parts of the surfaces.
    const TSeenOutput Seen = SeenPartOf(FWindow, Screen->w, Screen->h, FWindowPlaced);
    FAreas.clear();
    if (Whole) {
        if (Seen.Rect.w > 0 && Seen.Rect.h > 0) FAreas.push_back(Seen.Rect);
    } else {
        for (std::size_t I = 0; I < FSurfaces.size(); ++I) {
            const TSurfaceDevice& S = *FSurfaces[I];
            SDL_Surface* Pixels = S.Contents();
            if (!Shows(S) || !S.Changed() || !Pixels || !FPlaces[I].Shown) continue;
            const SDL_Rect Dst = Landing(FPlaces[I], Pixels->w, Pixels->h);
            const SDL_Rect Moved{Dst.x + S.Dirty().x, Dst.y + S.Dirty().y, S.Dirty().w,
                                 S.Dirty().h};
            SDL_Rect Shown{}, Part{};
            if (!Visible(FPlaces[I], Pixels->w, Pixels->h, Shown) ||
                !SDL_IntersectRect(&Moved, &Shown, &Part))
                continue;
            SDL_Rect OnScreen{};
            if (SDL_IntersectRect(&Part, &Seen.Rect, &OnScreen)) FAreas.push_back(OnScreen);
        }
        // Overlapping areas would be composed twice: merged, as one bound
        // past a few.
        for (bool Merged = true; Merged;) {
            Merged = false;
            for (std::size_t I = 0; I < FAreas.size() && !Merged; ++I)
                for (std::size_t J = I + 1; J < FAreas.size() && !Merged; ++J)
                    if (SDL_HasIntersection(&FAreas[I], &FAreas[J]) || FAreas.size() > kMaxAreas) {
                        SDL_Rect Both{};
                        SDL_UnionRect(&FAreas[I], &FAreas[J], &Both);
                        FAreas[I] = Both;
                        FAreas.erase(FAreas.begin() + static_cast<std::ptrdiff_t>(J));
                        Merged = true;
                    }
        }
    }
    SDL_SetClipRect(Screen, nullptr);
    for (const SDL_Rect& Area : FAreas)
        Compose(Screen, Area, Around);
    // Composed before the wait, so that only the update follows the
    // refresh: each frame shows at the same moment after it.
    if (NewFrame) FPacer.WaitForRefresh();
    if (!FAreas.empty()) {
        if (FAreas.size() == 1 && FAreas[0].x == 0 && FAreas[0].y == 0 &&
            FAreas[0].w == Screen->w && FAreas[0].h == Screen->h)
            SDL_UpdateWindowSurface(FWindow);
        else
            SDL_UpdateWindowSurfaceRects(FWindow, FAreas.data(), static_cast<int>(FAreas.size()));
    }
    if (NewFrame) FLastWait = TFramePacer::Clock::now();
    for (TSurfaceDevice* Surface : FSurfaces)
        if (Whole || Shows(*Surface)) Surface->MarkPresented();
    FShownPlaces.assign(FPlaces.begin(), FPlaces.end());
    FShownW = Screen->w;
    FShownH = Screen->h;
    FScreenStale = false;
}

} // namespace mapgame
