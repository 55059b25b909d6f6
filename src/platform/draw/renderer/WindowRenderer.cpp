// The renderer of one SDL window, shared by the drawing devices on it: its
// start, the render target, the window's sheets, and the window's frame put
// together from every surface at its place, paced once per window frame.
#include "draw/renderer/WindowRenderer.h"

#include "Faults.h"
#include "draw/PerWindow.h"
#include "os/Os.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace mapgame {

namespace {

void SetDrawColor(SDL_Renderer* R, TColor Color) {
    SDL_SetRenderDrawColor(R, Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF, 0xFF);
}

// The renderers alive, by window.
TPerWindow<TWindowRenderer>& Renderers() {
    static TPerWindow<TWindowRenderer> Parts;
    return Parts;
}

} // namespace

std::shared_ptr<TWindowRenderer> TWindowRenderer::ForWindow(SDL_Window* Window) {
    return Renderers().ForWindow(Window);
}

bool TWindowRenderer::Held(SDL_Window* Window) {
    return Renderers().Held(Window);
}

TWindowRenderer::~TWindowRenderer() {
    for (TSheet* Sheet : FSheets)
        Sheet->Orphan();
    if (FRenderer) SDL_DestroyRenderer(FRenderer);
}

TDeviceResult TWindowRenderer::Fail(TDeviceStep Step, bool Injected) {
    TDeviceResult Result{Step, Injected ? "failure injected by a test" : SDL_GetError()};
    // A renderer that failed a step is no use to anyone: the next start
    // makes a new one.
    if (FRenderer) SDL_DestroyRenderer(FRenderer);
    FRenderer = nullptr;
    FCurrentTarget = nullptr;
    return Result;
}

TDeviceResult TWindowRenderer::Open() {
    if (FRenderer) return {};
    const char* Driver = SDL_GetCurrentVideoDriver();
    FWindowPlaced =
        Driver && (std::strcmp(Driver, "x11") == 0 || std::strcmp(Driver, "windows") == 0);
    bool Injected = FaultActive(TFault::CreateRenderer);
    if (!Injected) {
        FRenderer =
            SDL_CreateRenderer(FWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!FRenderer) FRenderer = SDL_CreateRenderer(FWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    FCurrentTarget = nullptr;
    if (!FRenderer) return Fail(TDeviceStep::Renderer, Injected);

    SDL_RendererInfo Info{};
    Injected = FaultActive(TFault::TargetTextures);
    if (Injected || SDL_GetRendererInfo(FRenderer, &Info) != 0 ||
        !(Info.flags & SDL_RENDERER_TARGETTEXTURE))
        return Fail(TDeviceStep::TargetTextures, Injected);

    int OutW = 0, OutH = 0;
    Injected = FaultActive(TFault::RendererOutput);
    if (Injected || SDL_GetRendererOutputSize(FRenderer, &OutW, &OutH) != 0)
        return Fail(TDeviceStep::Output, Injected);

    // Presents wait for the refresh in the driver only where it really does
    // so (an OpenGL swap interval it accepts); elsewhere the pacer sleeps to
    // the display's rate.
    FDriverWaits = false;
    if (!os::PacesFrames()) { // there the swap interval would retime the frames
        std::string Name = Info.name ? Info.name : "";
        if (Name.rfind("opengl", 0) == 0 && SDL_RenderSetVSync(FRenderer, 1) == 0 &&
            SDL_GL_GetSwapInterval() > 0)
            FDriverWaits = true;
        else
            SDL_RenderSetVSync(FRenderer, 0);
    }
    FVSyncOn = FDriverWaits;
    FFastWaitingPresents = 0;
    // OpenGL renders when told to flush (or at the swap); others as SDL
    // flushes its commands.
    FFinishGL = nullptr;
    if (Info.name && std::strncmp(Info.name, "opengl", 6) == 0)
        FFinishGL = SDL_GL_GetProcAddress("glFlush");
    SDL_DisplayMode Mode{};
    int Display = SDL_GetWindowDisplayIndex(FWindow);
    FPacer.SetRate(
        Display >= 0 && SDL_GetCurrentDisplayMode(Display, &Mode) == 0 ? Mode.refresh_rate : 0);
    FScreenStale = true;
    return {};
}

bool TWindowRenderer::SetTarget(SDL_Texture* Texture) {
    if (!FRenderer) return false;
    if (Texture == FCurrentTarget) return true;
    if (SDL_SetRenderTarget(FRenderer, Texture) != 0) return false;
    FCurrentTarget = Texture;
    return true;
}

void TWindowRenderer::AddSurface(TRenderDevice& Surface) {
    if (std::find(FSurfaces.begin(), FSurfaces.end(), &Surface) != FSurfaces.end()) return;
    FSurfaces.push_back(&Surface);
    // Room for each frame's lists, so that presents allocate nothing.
    FPlaces.reserve(FSurfaces.size());
    FShownPlaces.reserve(FSurfaces.size());
    FDrawOrder.reserve(FSurfaces.size());
    FCovered.reserve(FSurfaces.size());
    // It joins the window frame under way: its first waiting present does
    // not wait again.
    Surface.WaitedFrame = FFrame;
    FShownPlaces.clear(); // the next present shows the window whole
    FScreenStale = true;
}

void TWindowRenderer::RemoveSurface(TRenderDevice& Surface) {
    FSurfaces.erase(std::remove(FSurfaces.begin(), FSurfaces.end(), &Surface), FSurfaces.end());
    FShownPlaces.clear();
    FScreenStale = true;
}

void TWindowRenderer::ForgetSheet(const TSheet& Sheet) {
    for (TRenderDevice* Surface : FSurfaces)
        Surface->ForgetSheet(Sheet);
    FSheets.erase(std::remove(FSheets.begin(), FSheets.end(), &Sheet), FSheets.end());
}

// --- The window's output ---------------------------------------------------

TWindowRenderer::TSeen TWindowRenderer::SeenOutput() const {
    int OutW = 0, OutH = 0;
    SDL_GetRendererOutputSize(FRenderer, &OutW, &OutH);
    return SeenPartOf(FWindow, OutW, OutH, FWindowPlaced);
}

TSeenOutput SeenPartOf(SDL_Window* Window, int OutW, int OutH, bool Placed) {
    const TSeenOutput Whole{SDL_Rect{0, 0, OutW, OutH}, true};
    if (!Placed) return Whole;
    int X = 0, Y = 0, W = 0, H = 0;
    SDL_GetWindowPosition(Window, &X, &Y);
    SDL_GetWindowSize(Window, &W, &H);
    const int Displays = SDL_GetNumVideoDisplays();
    if (W <= 0 || H <= 0 || OutW <= 0 || OutH <= 0 || Displays <= 0) return Whole;
    // The bounding box of the window's parts on the displays, in the
    // window's coordinates (64 bits: positions are the window system's).
    int64_t Left = INT64_MAX, Top = INT64_MAX, Right = INT64_MIN, Bottom = INT64_MIN;
    for (int I = 0; I < Displays; ++I) {
        SDL_Rect D{};
        if (SDL_GetDisplayBounds(I, &D) != 0) return Whole;
        const int64_t L = std::max<int64_t>(D.x, X), T = std::max<int64_t>(D.y, Y);
        const int64_t R = std::min(int64_t{D.x} + D.w, int64_t{X} + W);
        const int64_t B = std::min(int64_t{D.y} + D.h, int64_t{Y} + H);
        if (L >= R || T >= B) continue;
        Left = std::min(Left, L - X);
        Top = std::min(Top, T - Y);
        Right = std::max(Right, R - X);
        Bottom = std::max(Bottom, B - Y);
    }
    if (Left >= Right) return TSeenOutput{SDL_Rect{0, 0, 0, 0}, false};
    // To output pixels, which a high-density display has more of than the
    // window has coordinates; rounded outwards.
    const int SX = static_cast<int>(Left * OutW / W), SY = static_cast<int>(Top * OutH / H);
    const int SR = static_cast<int>((Right * OutW + W - 1) / W);
    const int SB = static_cast<int>((Bottom * OutH + H - 1) / H);
    const SDL_Rect Seen{SX, SY, SR - SX, SB - SY};
    // A window mostly on its displays is drawn whole: a clear of the whole
    // output is cheaper for a renderer than filling a part of it.
    const int64_t SeenArea = int64_t{Seen.w} * Seen.h, WholeArea = int64_t{OutW} * OutH;
    if (WholeArea <= 2 * SeenArea) return Whole;
    return TSeenOutput{Seen, false};
}

void TWindowRenderer::FillOutput(const SDL_Rect& Rect, TColor Color) {
    SetDrawColor(FRenderer, Color);
    SDL_SetRenderDrawBlendMode(FRenderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(FRenderer, &Rect);
}

void TWindowRenderer::ClearSeen(const TSeen& Seen, TColor Color) {
    if (Seen.Whole) {
        SDL_RenderSetClipRect(FRenderer, nullptr);
        SetDrawColor(FRenderer, Color);
        SDL_RenderClear(FRenderer); // the whole output, whatever the clip
    } else if (Seen.Rect.w > 0 && Seen.Rect.h > 0) {
        // Not a clear: that would fill every pixel of the window's back
        // buffer, gigabytes for a window far larger than its display.
        SDL_RenderSetClipRect(FRenderer, &Seen.Rect);
        FillOutput(Seen.Rect, Color);
    }
}

// --- The window's frame ----------------------------------------------------

bool TWindowRenderer::PresentedByWaits() const {
    return FSurfaces.size() > 1 && FWaited &&
           TFramePacer::Clock::now() - FLastWait < 4 * FPacer.GetPeriod();
}

void TWindowRenderer::Present(TRenderDevice& From, bool Wait) {
    // A waiting present begins a new window frame when its surface already
    // took part in the one under way; otherwise it joins that frame and
    // does not wait again, so that several surfaces flipped one after the
    // other keep the display's rate.
    const bool NewFrame = Wait && From.WaitedFrame == FFrame;
    if (Wait) {
        if (NewFrame) {
            ++FFrame;
            FWaited = true;
        }
        From.WaitedFrame = FFrame;
    }
    // A waiting present shows what every surface has drawn so far; one that
    // does not wait, what its own surface has drawn (and the others as they
    // were last shown).
    if (Wait) {
        for (TRenderDevice* Surface : FSurfaces)
            Surface->Realize();
    } else {
        From.Realize();
    }
    FPlaces.clear();
    bool Changed = FScreenStale;
    for (TRenderDevice* Surface : FSurfaces) {
        FPlaces.push_back(Surface->Place());
        Changed = Changed || Surface->Changed();
    }
    Changed = Changed || FPlaces != FShownPlaces;
    // Presenting what the window already shows would show nothing new.
    const bool Show = Changed && !From.SurfaceLost();
    const bool DriverWait = NewFrame && Show && FDriverWaits;
    const bool PacerWait = NewFrame && !DriverWait;
    if (!Show || !SetTarget(nullptr)) {
        if (PacerWait) FPacer.WaitForRefresh();
        if (NewFrame) FLastWait = TFramePacer::Clock::now();
        return;
    }
    if (DriverWait != FVSyncOn) {
        SDL_RenderSetVSync(FRenderer, DriverWait ? 1 : 0);
        FVSyncOn = DriverWait;
    }

    // The surfaces from the lowest order up; the lowest one's colour shows
    // where none is seen.
    FDrawOrder.clear();
    for (std::size_t I = 0; I < FSurfaces.size(); ++I)
        FDrawOrder.push_back(I);
    // Sorted in place (a stable sort would allocate), ties in joining order.
    std::sort(FDrawOrder.begin(), FDrawOrder.end(), [this](std::size_t A, std::size_t B) {
        return FPlaces[A].Order != FPlaces[B].Order ? FPlaces[A].Order < FPlaces[B].Order : A < B;
    });
    const TColor Around = FDrawOrder.empty() ? clBlack : FPlaces[FDrawOrder.front()].Around;
    std::size_t Drawn = 0;
    for (std::size_t I : FDrawOrder)
        if (FPlaces[I].Shown && !FSurfaces[I]->SurfaceLost()) ++Drawn;

    auto Start = std::chrono::steady_clock::now();
    const TSeen Seen = SeenOutput();
    // Around a surface alone that fills what is seen of the window, nothing
    // needs filling: the surface clears it.
    // Nothing needs filling where the surfaces drawn tile what is seen of
    // the window between them (one filling it, maps side by side): the
    // rectangles each one covers there do not overlap and add up to it.
    FCovered.clear();
    int64_t CoveredArea = 0;
    for (std::size_t I : FDrawOrder) {
        if (!FPlaces[I].Shown || FSurfaces[I]->SurfaceLost()) continue;
        const TSurfacePlace& P = FPlaces[I];
        const int W = FSurfaces[I]->SurfaceWidth(), H = FSurfaces[I]->SurfaceHeight();
        const SDL_Rect Dst{P.Control.X + (P.Control.W - W) / 2, P.Control.Y + (P.Control.H - H) / 2,
                           W, H};
        const SDL_Rect Control{P.Control.X, P.Control.Y, std::max(P.Control.W, 1),
                               std::max(P.Control.H, 1)};
        const SDL_Rect Parents{P.Clip.X, P.Clip.Y, P.Clip.W, P.Clip.H};
        SDL_Rect A{}, B{}, C{};
        if (!SDL_IntersectRect(&Dst, &Control, &A) || !SDL_IntersectRect(&A, &Parents, &B) ||
            !SDL_IntersectRect(&B, &Seen.Rect, &C))
            continue;
        FCovered.push_back(C);
        CoveredArea += int64_t{C.w} * C.h;
    }
    bool Overlap = false;
    for (std::size_t I = 0; I < FCovered.size() && !Overlap; ++I)
        for (std::size_t J = I + 1; J < FCovered.size() && !Overlap; ++J)
            Overlap = SDL_HasIntersection(&FCovered[I], &FCovered[J]) == SDL_TRUE;
    const bool FillsSeen =
        !Overlap && !FCovered.empty() && CoveredArea == int64_t{Seen.Rect.w} * Seen.Rect.h;
    if (!FillsSeen) ClearSeen(Seen, Around);
    for (std::size_t I : FDrawOrder)
        FSurfaces[I]->DrawInto(FPlaces[I], Seen, Drawn == 1);
    if (PacerWait) {
        // Rendered before the wait, so that only the present follows the
        // refresh: each frame shows at the same moment after it, whatever
        // the frame cost to draw.
        SDL_RenderFlush(FRenderer);
        if (FFinishGL) os::CallGLFlush(FFinishGL);
        FPacer.WaitForRefresh();
    }
    SDL_RenderPresent(FRenderer);
    if (NewFrame) FLastWait = TFramePacer::Clock::now();
    for (TRenderDevice* Surface : FSurfaces)
        Surface->MarkPresented();
    FShownPlaces.assign(FPlaces.begin(), FPlaces.end());
    FScreenStale = false;
    if (DriverWait) {
        // Measured, not assumed: a driver whose waiting presents keep
        // returning at once does not wait, and the pacer takes over.
        auto Took = std::chrono::steady_clock::now() - Start;
        FFastWaitingPresents = Took < std::chrono::milliseconds(2) ? FFastWaitingPresents + 1 : 0;
        if (FFastWaitingPresents >= 30) {
            FDriverWaits = false;
            SDL_RenderSetVSync(FRenderer, 0);
            FVSyncOn = false;
        }
    }
}

} // namespace mapgame
