#include <mapgame/DXDraws.h>

#include "Faults.h"
#include "NativeWindow.h"
#include "RenderDevice.h"
#include <mapgame/Forms.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace mapgame {

namespace {

constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

// Whether each step of the drawing system is failing now. A streak of
// failures of one step is written to standard error once, at its start, and
// ends when the step succeeds again.
bool& StepFailing(TFault Fault) {
    static bool Failing[static_cast<std::size_t>(TFault::Count)] = {};
    return Failing[static_cast<std::size_t>(Fault)];
}

[[noreturn]] void FailStep(TFault Fault, const std::string& Message, bool Injected) {
    const bool Repeated = StepFailing(Fault);
    StepFailing(Fault) = true;
    if (!Repeated)
        std::fprintf(stderr, "%s (SDL: %s)\n", Message.c_str(),
                     Injected ? "failure injected by a test" : SDL_GetError());
    EDirectDrawError Error(Message);
    Error.SetRepeated(Repeated);
    throw Error;
}

// One step of the drawing system's start: raises Message when the step
// failed or a test made it fail.
void Step(TFault Fault, bool Succeeded, const std::string& Message) {
    bool Injected = FaultActive(Fault);
    if (Injected || !Succeeded) FailStep(Fault, Message, Injected);
    StepFailing(Fault) = false;
}

// Clips one axis of a copy of Length pixels from Src in a source of
// SrcSize pixels to Dst in a destination of DstSize pixels.
void ClipAxis(int64_t& Src, int64_t& Dst, int64_t& Length, int64_t SrcSize, int64_t DstSize) {
    if (Src < 0) {
        Dst -= Src;
        Length += Src;
        Src = 0;
    }
    Length = std::min(Length, SrcSize - Src);
    if (Dst < 0) {
        Src -= Dst;
        Length += Dst;
        Dst = 0;
    }
    Length = std::min(Length, DstSize - Dst);
}

void SetDrawColor(SDL_Renderer* R, TColor Color) {
    SDL_SetRenderDrawColor(R, Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF, 0xFF);
}

} // namespace

void FailDrawingStep(const std::string& Message, bool Injected) {
    FailStep(TFault::PictureSurface, Message, Injected);
}

// --- TFramePacer -----------------------------------------------------------

void TFramePacer::WaitForRefresh() {
    Clock::time_point Now = Clock::now();
    if (!FStarted) {
        FStarted = true;
        FPhase = Now;
    }
    auto Elapsed = Now - FPhase;
    auto Refreshes = Elapsed / FPeriod + 1;
    std::this_thread::sleep_until(FPhase + Refreshes * FPeriod);
}

// --- TDirectDrawSurface ----------------------------------------------------

TDirectDrawSurface::TDirectDrawSurface(std::unique_ptr<TImpl> Impl) : FImpl(std::move(Impl)) {}
TDirectDrawSurface::~TDirectDrawSurface() = default;

int32_t TDirectDrawSurface::GetWidth() const {
    return FImpl->Region.w;
}
int32_t TDirectDrawSurface::GetHeight() const {
    return FImpl->Region.h;
}

void TDirectDrawSurface::Fill(TColor Color) {
    TImpl& S = *FImpl;
    if (!S.IsTarget) return;
    TDrawOp Op;
    Op.Dst = S.Region;
    Op.Color = Color;
    if (S.Pending.size() >= TImpl::MaxPending) S.Realize();
    S.Pending.push_back(Op);
}

bool TDirectDrawSurface::FillRect(const TRect& Rect, TColor Color) {
    TImpl& S = *FImpl;
    if (!S.IsTarget) return false;
    // The same clipping as a copy's destination, in 64 bits so that no
    // rectangle overflows.
    int64_t Src = 0, DX = Rect.Left, DY = Rect.Top;
    int64_t W = int64_t{Rect.Right} - Rect.Left, H = int64_t{Rect.Bottom} - Rect.Top;
    if (W <= 0 || H <= 0) return true;
    ClipAxis(Src, DX, W, W, S.Region.w);
    Src = 0;
    ClipAxis(Src, DY, H, H, S.Region.h);
    if (W <= 0 || H <= 0) return true; // nothing visible: done
    TDrawOp Op;
    Op.Dst = SDL_Rect{S.Region.x + static_cast<int>(DX), S.Region.y + static_cast<int>(DY),
                      static_cast<int>(W), static_cast<int>(H)};
    Op.Color = Color;
    if (S.Pending.size() >= TImpl::MaxPending) S.Realize();
    S.Pending.push_back(Op);
    return true;
}

bool TDirectDrawSurface::Draw(int32_t X, int32_t Y, const TDirectDrawSurface& Source,
                              const TRect& SrcRect, bool Transparent) {
    TImpl& D = *FImpl;
    const TImpl& S = *Source.FImpl;
    if (!D.IsTarget || !S.Texture || SrcRect.Width() <= 0 || SrcRect.Height() <= 0) return false;
    // Clip to both surfaces here, so the copy never reads beyond the source.
    int64_t SX = SrcRect.Left, SY = SrcRect.Top, W = SrcRect.Width(), H = SrcRect.Height();
    int64_t DX = X, DY = Y;
    ClipAxis(SX, DX, W, S.Region.w, D.Region.w);
    ClipAxis(SY, DY, H, S.Region.h, D.Region.h);
    if (W <= 0 || H <= 0) return true; // nothing visible: done
    TDrawOp Op;
    Op.Source = S.Texture;
    Op.Src = SDL_Rect{S.Region.x + static_cast<int>(SX), S.Region.y + static_cast<int>(SY),
                      static_cast<int>(W), static_cast<int>(H)};
    Op.Dst = SDL_Rect{D.Region.x + static_cast<int>(DX), D.Region.y + static_cast<int>(DY),
                      static_cast<int>(W), static_cast<int>(H)};
    Op.Blend = Transparent;
    if (D.Pending.size() >= TImpl::MaxPending) D.Realize();
    D.Pending.push_back(Op);
    return true;
}

void TDirectDrawSurface::TImpl::Realize() {
    if (Pending.empty()) return;
    if (Pending == Done) {
        Pending.clear();
        return;
    }
    Changed = true;
    SDL_Renderer* R = Device->Renderer;
    if (Device->SetTarget(Texture)) {
        SDL_SetRenderDrawBlendMode(R, SDL_BLENDMODE_NONE);
        for (const TDrawOp& Op : Pending) {
            if (!Op.Source) {
                SetDrawColor(R, Op.Color);
                SDL_RenderFillRect(R, &Op.Dst);
                continue;
            }
            SDL_BlendMode Mode = Op.Blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, Current;
            if (SDL_GetTextureBlendMode(Op.Source, &Current) == 0 && Current != Mode)
                SDL_SetTextureBlendMode(Op.Source, Mode);
            SDL_RenderCopy(R, Op.Source, &Op.Src, &Op.Dst); // a failed copy is not reported
        }
    }
    // Copied, not swapped: both lists keep their room, so steady frames
    // allocate nothing.
    Done.assign(Pending.begin(), Pending.end());
    Pending.clear();
}

bool TDirectDrawSurface::ReadPixels(std::vector<uint32_t>& Pixels) const {
    TImpl& S = *FImpl;
    if (!S.IsTarget) return false;
    S.Realize();
    if (!S.Device->SetTarget(S.Texture)) return false;
    Pixels.assign(static_cast<std::size_t>(S.Region.w) * static_cast<std::size_t>(S.Region.h), 0);
    return SDL_RenderReadPixels(S.Device->Renderer, &S.Region, kPixelFormat, Pixels.data(),
                                S.Region.w * 4) == 0;
}

// --- TDXDraw ---------------------------------------------------------------

TDXDraw::TDXDraw(TComponent* AOwner) : TControl(AOwner), FImpl(std::make_unique<TImpl>()) {}

TDXDraw::~TDXDraw() {
    Finalize();
    for (TDXImageList* List : std::vector<TDXImageList*>(FImageLists))
        List->SetDXDraw(nullptr);
}

void TDXDraw::Initialize() {
    if (FInitialized) Finalize();
    FBusy = true;
    try {
        TForm* Form = GetParentForm();
        if (!Form) throw EDirectDrawError("Form not found");

        bool VideoUp = !FaultActive(TFault::VideoInit) && StartVideo();
        if (VideoUp) FImpl->VideoStarted = true;
        Step(TFault::VideoInit, VideoUp, Format("%s not loaded", "DDraw.dll"));
        Form->HandleNeeded();

        // An accelerated renderer when SDL can make one, else the software one.
        SDL_Renderer* R = nullptr;
        if (!FaultActive(TFault::CreateRenderer)) {
            R = SDL_CreateRenderer(NativeWindow(*Form), -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            if (!R) R = SDL_CreateRenderer(NativeWindow(*Form), -1, SDL_RENDERER_SOFTWARE);
        }
        FImpl->Device.Renderer = R;
        FImpl->Device.Target = nullptr;
        Step(TFault::CreateRenderer, R != nullptr,
             Format("%s cannot be initialized", "DirectDraw"));

        SDL_RendererInfo Info{};
        bool Targets =
            SDL_GetRendererInfo(R, &Info) == 0 && (Info.flags & SDL_RENDERER_TARGETTEXTURE);
        Step(TFault::TargetTextures, Targets, "Necessary since DirectX 6");

        int OutW = 0, OutH = 0;
        Step(TFault::RendererOutput, SDL_GetRendererOutputSize(R, &OutW, &OutH) == 0,
             Format("%s cannot be made", "Primary Surface"));

        // Presents wait for the refresh in the driver only where it really
        // does so (an OpenGL swap interval it accepts); elsewhere the pacer
        // sleeps to the display's rate.
        FImpl->DriverWaits = false;
        std::string Name = Info.name ? Info.name : "";
        if (Name.rfind("opengl", 0) == 0 && SDL_RenderSetVSync(R, 1) == 0 &&
            SDL_GL_GetSwapInterval() > 0)
            FImpl->DriverWaits = true;
        else
            SDL_RenderSetVSync(R, 0);
        FImpl->VSyncOn = FImpl->DriverWaits;
        FImpl->FastWaitingPresents = 0;
        SDL_DisplayMode Mode{};
        int Display = SDL_GetWindowDisplayIndex(NativeWindow(*Form));
        FImpl->Pacer.SetRate(
            Display >= 0 && SDL_GetCurrentDisplayMode(Display, &Mode) == 0 ? Mode.refresh_rate : 0);

        MakeSurface();
        FInitialized = true;
        FBusy = false;
        if (OnInitializing) OnInitializing(this);
        if (OnInitialize) OnInitialize(this);
        if (OnInitializeSurface) OnInitializeSurface(this);
        if (OnRestoreSurface) OnRestoreSurface(this);
        FBusy = true;
        for (TDXImageList* List : FImageLists)
            List->BuildSurfaces();
        StepFailing(TFault::PictureSurface) = false;
        FBusy = false;
    } catch (...) {
        FBusy = false;
        Finalize();
        throw;
    }
}

void TDXDraw::MakeSurface() {
    FSurface.reset();
    SDL_Renderer* R = FImpl->Device.Renderer;
    int W = std::max(GetWidth(), 1), H = std::max(GetHeight(), 1);
    SDL_Texture* T = nullptr;
    if (!FaultActive(TFault::DrawingSurface))
        T = SDL_CreateTexture(R, kPixelFormat, SDL_TEXTUREACCESS_TARGET, W, H);
    Step(TFault::DrawingSurface, T != nullptr, Format("%s cannot be made", "Surface"));
    SDL_SetTextureBlendMode(T, SDL_BLENDMODE_NONE);
    auto Impl = std::make_unique<TDirectDrawSurface::TImpl>();
    Impl->Device = &FImpl->Device;
    Impl->Texture = T;
    Impl->OwnsTexture = true;
    Impl->IsTarget = true;
    Impl->Region = SDL_Rect{0, 0, W, H};
    // Room for a frame of one draw per 16 x 16 pixels, so that recording a
    // frame allocates nothing during a paint.
    const std::size_t Draws =
        static_cast<std::size_t>(W / 16 + 2) * static_cast<std::size_t>(H / 16 + 2) + 1;
    Impl->Pending.reserve(Draws);
    Impl->Done.reserve(Draws);
    FSurface = std::make_unique<TDirectDrawSurface>(std::move(Impl));
    FSurface->Fill(clBlack);
    FImpl->ScreenStale = true;

    // Output outside the control shows the control's colour; output within
    // it is clipped to the control's visible part.
    FImpl->Device.SetTarget(nullptr);
    SetDrawColor(R, FColor);
    SDL_RenderClear(R);
    SDL_Rect Clip{GetLeft(), GetTop(), std::max(GetWidth(), 1), std::max(GetHeight(), 1)};
    Step(TFault::ClipRect, SDL_RenderSetClipRect(R, &Clip) == 0,
         Format("%s cannot be made", "Clipper"));
}

void TDXDraw::Finalize() {
    bool Was = FInitialized;
    FInitialized = false;
    FBusy = true;
    if (Was && OnFinalize) {
        try {
            OnFinalize(this);
        } catch (...) {
            FBusy = false;
            throw;
        }
    }
    for (TDXImageList* List : FImageLists)
        List->FreeSurfaces();
    FSurface.reset();
    if (FImpl->Device.Renderer) SDL_DestroyRenderer(FImpl->Device.Renderer);
    FImpl->Device = TRenderDevice{};
    if (FImpl->VideoStarted) StopVideo();
    FImpl->VideoStarted = false;
    FSurfacesLost = false;
    FBusy = false;
}

bool TDXDraw::CanDraw() {
    if (!FInitialized || FBusy) return false;
    // A restore that failed left no drawing surface; each test tries again.
    if (FSurfacesLost) return Restore();
    return FSurface != nullptr;
}

bool TDXDraw::Restore() {
    FBusy = true;
    try {
        MakeSurface();
        for (TDXImageList* List : FImageLists) {
            List->FreeSurfaces();
            List->BuildSurfaces();
        }
        StepFailing(TFault::PictureSurface) = false;
        FSurfacesLost = false;
        FBusy = false;
        if (OnRestoreSurface) OnRestoreSurface(this);
        return FSurface != nullptr;
    } catch (const EDirectDrawError&) {
        FBusy = false;
        return false;
    }
}

void TDXDraw::Flip() {
    DoPresent(FOptions.Contains(doWaitVBlank));
}

void TDXDraw::DoPresent(bool Wait) {
    if (!FInitialized || FBusy || !FSurface || FSurfacesLost) return;
    TImpl& I = *FImpl;
    TDirectDrawSurface::TImpl& Surface = FSurface->Impl();
    Surface.Realize();
    // Presenting what the window already shows would show nothing new.
    bool Show = Surface.Changed || I.ScreenStale;
    bool DriverWait = Wait && Show && I.DriverWaits;
    if (Wait && !DriverWait) I.Pacer.WaitForRefresh();
    if (!Show) return;
    SDL_Renderer* R = I.Device.Renderer;
    if (DriverWait != I.VSyncOn) {
        SDL_RenderSetVSync(R, DriverWait ? 1 : 0);
        I.VSyncOn = DriverWait;
    }
    if (!I.Device.SetTarget(nullptr)) return;
    // Centred in the control (doCenter); the surface has the control's size.
    int SW = FSurface->GetWidth(), SH = FSurface->GetHeight();
    SDL_Rect Dst{GetLeft() + (GetWidth() - SW) / 2, GetTop() + (GetHeight() - SH) / 2, SW, SH};
    int OutW = 0, OutH = 0;
    SDL_GetRendererOutputSize(R, &OutW, &OutH);
    if (Dst.x > 0 || Dst.y > 0 || Dst.x + Dst.w < OutW || Dst.y + Dst.h < OutH) {
        // Around a control that does not fill the window: its colour.
        SDL_RenderSetClipRect(R, nullptr);
        SetDrawColor(R, FColor);
        SDL_RenderClear(R);
        SDL_Rect Clip{GetLeft(), GetTop(), std::max(GetWidth(), 1), std::max(GetHeight(), 1)};
        SDL_RenderSetClipRect(R, &Clip);
    }
    auto Start = std::chrono::steady_clock::now();
    SDL_RenderCopy(R, Surface.Texture, nullptr, &Dst);
    SDL_RenderPresent(R);
    Surface.Changed = false;
    I.ScreenStale = false;
    if (DriverWait) {
        // Measured, not assumed: a driver whose waiting presents keep
        // returning at once does not wait, and the pacer takes over.
        auto Took = std::chrono::steady_clock::now() - Start;
        I.FastWaitingPresents = Took < std::chrono::milliseconds(2) ? I.FastWaitingPresents + 1 : 0;
        if (I.FastWaitingPresents >= 30) {
            I.DriverWaits = false;
            SDL_RenderSetVSync(R, 0);
            I.VSyncOn = false;
        }
    }
}

void TDXDraw::Paint() {
    if (FInitialized) Present();
}

void TDXDraw::Resize() {
    if (!FInitialized || FBusy) return;
    // The surface follows the control's size; it starts black again.
    FBusy = true;
    try {
        MakeSurface();
    } catch (...) {
        // Without a surface nothing draws; the next surface-ready test
        // tries again, as after lost surfaces.
        FBusy = false;
        FSurfacesLost = true;
        throw;
    }
    FBusy = false;
}

void TDXDraw::FormNotification(TFormNotice Notice) {
    switch (Notice) {
    case TFormNotice::FirstShown:
        if (FAutoInitialize && !FInitialized) Initialize();
        break;
    case TFormNotice::CloseRequest:
        Finalize();
        break;
    case TFormNotice::SurfacesLost:
        if (FInitialized) FSurfacesLost = true;
        break;
    case TFormNotice::Exposed:
        FImpl->ScreenStale = true;
        break;
    }
}

void TDXDraw::Attach(TDXImageList* List) {
    if (std::find(FImageLists.begin(), FImageLists.end(), List) == FImageLists.end())
        FImageLists.push_back(List);
}

void TDXDraw::Detach(TDXImageList* List) {
    FImageLists.erase(std::remove(FImageLists.begin(), FImageLists.end(), List), FImageLists.end());
}

} // namespace mapgame
