// The frame of one SDL window, shared by the drawing devices on it: the
// choice and start of its driver, its sheets, and the window's frame put
// together from every device's surface at its place, paced once per window
// frame; where the driver's screen keeps what it shows, only the parts
// that changed are put again.
#include "draw/WindowFrame.h"

#include "Faults.h"
#include "draw/DeviceChoice.h"
#include "draw/DrawCore.h"
#include "draw/PerWindow.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace mapgame {

namespace {

// The frames alive, by window.
TPerWindow<TWindowFrame>& Frames() {
    static TPerWindow<TWindowFrame> List;
    return List;
}

// Up to this many changed rectangles are put one by one; more are put as
// the one that bounds them.
constexpr std::size_t kMaxAreas = 8;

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

} // namespace

std::shared_ptr<TWindowFrame> TWindowFrame::ForWindow(SDL_Window* Window) {
    return Frames().ForWindow(Window);
}

TWindowFrame::~TWindowFrame() {
    for (TSheet* Sheet : FSheets)
        Sheet->Orphan();
}

// --- The start -------------------------------------------------------------

TDeviceResult TWindowFrame::Open() {
    if (FDriver) return {};
    const TDrawChoice Choice = ChooseDrawKind(FWindow);
    FDriver = MakeDriver(Choice.Kind, FWindow);
    TDeviceResult Result = OpenDriver();
    if (!Result.Ok() && Choice.Automatic && Choice.Kind == TDrawKind::Surface) {
        // No window surface here: the renderer draws instead.
        FDriver = MakeDriver(TDrawKind::Renderer, FWindow);
        Result = OpenDriver();
    }
    // A driver that failed a step is no use to anyone: the next start makes
    // a new one.
    if (!Result.Ok()) FDriver.reset();
    return Result;
}

TDeviceResult TWindowFrame::OpenDriver() {
    const char* Driver = SDL_GetCurrentVideoDriver();
    FWindowPlaced =
        Driver && (std::strcmp(Driver, "x11") == 0 || std::strcmp(Driver, "windows") == 0);
    bool Injected = FaultActive(TFault::Screen);
    if (Injected || !FDriver->OpenScreen()) return FailedStep(TDeviceStep::Screen, Injected);
    Injected = FaultActive(TFault::Offscreen);
    if (Injected || !FDriver->DrawsOffscreen()) return FailedStep(TDeviceStep::Offscreen, Injected);
    int OutW = 0, OutH = 0;
    Injected = FaultActive(TFault::Output);
    if (Injected || !FDriver->OutputSize(OutW, OutH))
        return FailedStep(TDeviceStep::Output, Injected);
    SDL_DisplayMode Mode{};
    const int Display = SDL_GetWindowDisplayIndex(FWindow);
    FPacer.SetRate(
        Display >= 0 && SDL_GetCurrentDisplayMode(Display, &Mode) == 0 ? Mode.refresh_rate : 0);
    FScreenStale = true;
    return {};
}

void TWindowFrame::Join(TCoreDevice& Device) {
    if (std::find(FDevices.begin(), FDevices.end(), &Device) != FDevices.end()) return;
    FDevices.push_back(&Device);
    // Room for each frame's lists, so that presents allocate nothing.
    FPlaces.reserve(FDevices.size());
    FShownPlaces.reserve(FDevices.size());
    FDrawOrder.reserve(FDevices.size());
    FCovered.reserve(FDevices.size());
    FAreas.reserve(kMaxAreas + FDevices.size());
    // It joins the window frame under way: its first waiting present does
    // not wait again.
    Device.WaitedFrame = FFrame;
    FShownPlaces.clear(); // the next present shows the window whole
    FScreenStale = true;
}

void TWindowFrame::Leave(TCoreDevice& Device) {
    FDevices.erase(std::remove(FDevices.begin(), FDevices.end(), &Device), FDevices.end());
    FShownPlaces.clear();
    FScreenStale = true;
}

void TWindowFrame::ForgetSheet(const TSheet& Sheet) {
    for (TCoreDevice* Device : FDevices)
        Device->ForgetSheet(Sheet);
    FSheets.erase(std::remove(FSheets.begin(), FSheets.end(), &Sheet), FSheets.end());
}

// --- The window's output ---------------------------------------------------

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
    // output is cheaper than filling a part of it.
    const int64_t SeenArea = int64_t{Seen.w} * Seen.h, WholeArea = int64_t{OutW} * OutH;
    if (WholeArea <= 2 * SeenArea) return Whole;
    return TSeenOutput{Seen, false};
}

// --- The window's frame ----------------------------------------------------

bool TWindowFrame::PresentedByWaits() const {
    return FDevices.size() > 1 && FWaited &&
           TFramePacer::Clock::now() - FLastWait < 4 * FPacer.GetPeriod();
}

bool TWindowFrame::Drawable(std::size_t I) const {
    const TTarget* Target = FDevices[I]->Target();
    return FPlaces[I].Shown && Target && !Target->Lost();
}

void TWindowFrame::Compose(const SDL_Rect& Area, const TSeenOutput& Seen, int OutW, int OutH,
                           std::size_t Drawn, TColor Around) {
    // Nothing needs filling where the surfaces drawn tile the area between
    // them (one filling it, maps side by side): the rectangles each one
    // covers there do not overlap and add up to it.
    FCovered.clear();
    int64_t CoveredArea = 0;
    for (std::size_t I : FDrawOrder) {
        if (!Drawable(I)) continue;
        SDL_Rect Shown{}, Part{};
        if (!Visible(FPlaces[I], FDevices[I]->SurfaceWidth(), FDevices[I]->SurfaceHeight(),
                     Shown) ||
            !SDL_IntersectRect(&Shown, &Area, &Part))
            continue;
        FCovered.push_back(Part);
        CoveredArea += int64_t{Part.w} * Part.h;
    }
    bool Overlap = false;
    for (std::size_t I = 0; I < FCovered.size() && !Overlap; ++I)
        for (std::size_t J = I + 1; J < FCovered.size() && !Overlap; ++J)
            Overlap = SDL_HasIntersection(&FCovered[I], &FCovered[J]) == SDL_TRUE;
    const bool AreaIsSeen = SDL_RectEquals(&Area, &Seen.Rect) == SDL_TRUE;
    if (Overlap || FCovered.empty() || CoveredArea != int64_t{Area.w} * Area.h)
        FDriver->FillScreen(Area, Seen.Whole && AreaIsSeen, Around);
    const SDL_Rect Output{0, 0, OutW, OutH};
    for (std::size_t I : FDrawOrder) {
        if (!Drawable(I)) continue;
        TCoreDevice& Device = *FDevices[I];
        const int W = Device.SurfaceWidth(), H = Device.SurfaceHeight();
        SDL_Rect Shown{}, Within{}, Part{};
        if (!Visible(FPlaces[I], W, H, Shown) || !SDL_IntersectRect(&Shown, &Area, &Within) ||
            !SDL_IntersectRect(&Within, &Output, &Part))
            continue;
        // A surface alone that fills what is seen of the window leaves
        // nothing around it to fill.
        const bool FillsScreen =
            Drawn == 1 && Seen.Whole && SDL_RectEquals(&Part, &Seen.Rect) == SDL_TRUE;
        FDriver->PutRegion(*Device.Target(), Device.Done(), Landing(FPlaces[I], W, H), Part,
                           FillsScreen);
    }
}

void TWindowFrame::Present(TCoreDevice& From, bool Wait) {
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
    // does not wait, what its own surface has drawn (the others' changes
    // wait for theirs, unless the driver puts the whole window each time).
    const bool Keeps = FDriver->KeepsScreen();
    const auto Shows = [&](const TCoreDevice& D) { return Wait || &D == &From || !Keeps; };
    if (Wait) {
        for (TCoreDevice* Device : FDevices)
            Device->CarryOut();
    } else {
        From.CarryOut();
    }
    FPlaces.clear();
    bool Changed = FScreenStale;
    for (TCoreDevice* Device : FDevices) {
        FPlaces.push_back(Device->Place());
        Changed = Changed || (Shows(*Device) && Device->Changed());
    }
    Changed = Changed || FPlaces != FShownPlaces;
    int OutW = 0, OutH = 0;
    const bool HaveOutput = FDriver->OutputSize(OutW, OutH);
    // A kept screen of a new size is a new one, blank.
    const bool Resized = Keeps && HaveOutput && (OutW != FShownW || OutH != FShownH);
    const bool AllWhole = FScreenStale || Resized || FPlaces != FShownPlaces || !Keeps;
    // Presenting what the window already shows would show nothing new.
    const bool Show = (Changed || Resized) && !From.SurfaceLost() && HaveOutput;
    const bool DriverWait = NewFrame && Show && FDriver->WaitsForRefresh();
    const bool PacerWait = NewFrame && !DriverWait;
    if (!Show || !FDriver->BeginFrame(DriverWait)) {
        if (PacerWait) FPacer.WaitForRefresh();
        if (NewFrame) FLastWait = TFramePacer::Clock::now();
        return;
    }

    // The surfaces from the lowest order up; the lowest one's colour shows
    // where none is seen.
    FDrawOrder.clear();
    for (std::size_t I = 0; I < FDevices.size(); ++I)
        FDrawOrder.push_back(I);
    // Sorted in place (a stable sort would allocate), ties in joining order.
    std::sort(FDrawOrder.begin(), FDrawOrder.end(), [this](std::size_t A, std::size_t B) {
        return FPlaces[A].Order != FPlaces[B].Order ? FPlaces[A].Order < FPlaces[B].Order : A < B;
    });
    const TColor Around = FDrawOrder.empty() ? clBlack : FPlaces[FDrawOrder.front()].Around;
    std::size_t Drawn = 0;
    for (std::size_t I = 0; I < FDevices.size(); ++I)
        if (Drawable(I)) ++Drawn;

    // Only what is seen of the window is put (a window far larger than its
    // display would cost gigabytes a frame otherwise): all of it when the
    // frame is new or the screen keeps nothing, else the changed parts of
    // the surfaces.
    const TSeenOutput Seen = SeenPartOf(FWindow, OutW, OutH, FWindowPlaced);
    FAreas.clear();
    if (AllWhole) {
        if (!Keeps || (Seen.Rect.w > 0 && Seen.Rect.h > 0)) FAreas.push_back(Seen.Rect);
    } else {
        for (std::size_t I = 0; I < FDevices.size(); ++I) {
            const TCoreDevice& D = *FDevices[I];
            if (!Shows(D) || !D.Changed() || !Drawable(I)) continue;
            const SDL_Rect Dst = Landing(FPlaces[I], D.SurfaceWidth(), D.SurfaceHeight());
            const SDL_Rect Moved{Dst.x + D.Dirty().x, Dst.y + D.Dirty().y, D.Dirty().w,
                                 D.Dirty().h};
            SDL_Rect Shown{}, Part{}, OnScreen{};
            if (!Visible(FPlaces[I], D.SurfaceWidth(), D.SurfaceHeight(), Shown) ||
                !SDL_IntersectRect(&Moved, &Shown, &Part))
                continue;
            if (SDL_IntersectRect(&Part, &Seen.Rect, &OnScreen)) FAreas.push_back(OnScreen);
        }
        // Overlapping areas would be put twice: merged, as one bound past a
        // few.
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
    for (const SDL_Rect& Area : FAreas)
        Compose(Area, Seen, OutW, OutH, Drawn, Around);
    if (PacerWait) {
        // Put together before the wait, so that only the showing follows
        // it: a frame that takes less than a refresh period to put together
        // shows at the same moment after a refresh as the others.
        FDriver->FinishBeforeWait();
        FPacer.WaitForRefresh();
    }
    FDriver->Show(FAreas, DriverWait);
    if (NewFrame) FLastWait = TFramePacer::Clock::now();
    for (TCoreDevice* Device : FDevices)
        if (AllWhole || Shows(*Device)) Device->MarkPresented();
    FShownPlaces.assign(FPlaces.begin(), FPlaces.end());
    FShownW = OutW;
    FShownH = OutH;
    FScreenStale = false;
}

} // namespace mapgame
