#include <mapgame/controls/DXDraws.h>

#include "DrawDevice.h"
#include "FormOrigin.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace mapgame {

struct TDirectDrawSurface::TImpl {
    TDrawDevice* Device = nullptr;        // null for a control's blank surface
    std::shared_ptr<TPictureSheet> Sheet; // a picture's sheet; null for the drawing surface
    TDeviceRect Region{};                 // a picture's place on its sheet
    TDeviceRect Turned{};                 // the place of the picture turned (x and y swapped)
    bool Alpha = false;                   // a picture blended by its alpha
};

namespace {
// A streak of failures of one step of the drawing system: written to
// standard error once, at its start, and raised marked Repeated until the
// step succeeds again. One streak for each place that checks a result, in
// each drawing control.
struct TStreak {
    bool Failing = false;
    TDeviceStep Step = TDeviceStep::None;
};
} // namespace

struct TDXDraw::TImpl final : TSurfacePlacer {
    explicit TImpl(const TDXDraw& Control) : Owner(Control) {}
    // Where the control shows in its window: its place summed over its
    // parents, clipped to each of them, drawn nowhere when it or one of
    // them is hidden or it is not on a form.
    TSurfacePlace SurfacePlace() const override;

    const TDXDraw& Owner;
    // Made at the first start (or by the choice of a font), kept (closed)
    // across stops.
    std::unique_ptr<TDrawDevice> Device;
    TStreak VideoStreak, OpenStreak, SurfaceStreak, PictureStreak;
};

namespace {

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

// The message of each failed step of the drawing system's start.
std::string StepMessage(TDeviceStep Step) {
    switch (Step) {
    case TDeviceStep::Video:
        return Format("%s not loaded", "DDraw.dll");
    case TDeviceStep::Screen:
        return Format("%s cannot be initialized", "DirectDraw");
    case TDeviceStep::Offscreen:
        return "Necessary since DirectX 6";
    case TDeviceStep::Output:
        return Format("%s cannot be made", "Primary Surface");
    case TDeviceStep::Clip:
        return Format("%s cannot be made", "Clipper");
    case TDeviceStep::Surface:
    case TDeviceStep::None:
        break;
    }
    return Format("%s cannot be made", "Surface");
}

// Raises a failed step as its message, writing the reason beside it to
// standard error at the start of a streak; a success ends the streak.
void Check(const TDeviceResult& Result, TStreak& Streak) {
    if (Result.Ok()) {
        Streak = {};
        return;
    }
    const bool Repeated = Streak.Failing && Streak.Step == Result.Failed;
    Streak = {true, Result.Failed};
    std::string Message = StepMessage(Result.Failed);
    if (!Repeated) LogLine(Format("%s (SDL: %s)", Message.c_str(), Result.Reason.c_str()));
    EDirectDrawError Error(Message);
    Error.SetRepeated(Repeated);
    Error.SetDetail("SDL: " + Result.Reason);
    throw Error;
}

} // namespace

// --- TDirectDrawSurface ----------------------------------------------------

TDirectDrawSurface::TDirectDrawSurface(std::unique_ptr<TImpl> Impl) : FImpl(std::move(Impl)) {}
TDirectDrawSurface::~TDirectDrawSurface() = default;

int32_t TDirectDrawSurface::GetWidth() const {
    if (!FImpl->Device) return 0;
    return FImpl->Sheet ? FImpl->Region.W : FImpl->Device->SurfaceWidth();
}
int32_t TDirectDrawSurface::GetHeight() const {
    if (!FImpl->Device) return 0;
    return FImpl->Sheet ? FImpl->Region.H : FImpl->Device->SurfaceHeight();
}

void TDirectDrawSurface::Fill(TColor Color) {
    if (!FImpl->Sheet && FImpl->Device) FImpl->Device->Fill(Color);
}

bool TDirectDrawSurface::FillRect(const TRect& Rect, TColor Color) {
    const TImpl& S = *FImpl;
    if (S.Sheet || !S.Device) return false; // only the drawing surface takes fills
    // The same clipping as a copy's destination, in 64 bits so that no
    // rectangle overflows.
    int64_t Src = 0, DX = Rect.Left, DY = Rect.Top;
    int64_t W = int64_t{Rect.Right} - Rect.Left, H = int64_t{Rect.Bottom} - Rect.Top;
    if (W <= 0 || H <= 0) return true;
    ClipAxis(Src, DX, W, W, S.Device->SurfaceWidth());
    Src = 0;
    ClipAxis(Src, DY, H, H, S.Device->SurfaceHeight());
    if (W <= 0 || H <= 0) return true; // nothing visible: done
    S.Device->FillRect(TDeviceRect{static_cast<int>(DX), static_cast<int>(DY), static_cast<int>(W),
                                   static_cast<int>(H)},
                       Color);
    return true;
}

bool TDirectDrawSurface::Draw(int32_t X, int32_t Y, const TDirectDrawSurface& Source,
                              const TRect& SrcRect, bool Transparent) {
    const TImpl& D = *FImpl;
    const TImpl& S = *Source.FImpl;
    // Only pictures are drawn, and only onto the drawing surface.
    if (!D.Device || D.Sheet || !S.Sheet || !S.Sheet->Usable() || SrcRect.Width() <= 0 ||
        SrcRect.Height() <= 0)
        return false;
    // Clip to both surfaces here, so the copy never reads beyond the source.
    int64_t SX = SrcRect.Left, SY = SrcRect.Top, W = SrcRect.Width(), H = SrcRect.Height();
    int64_t DX = X, DY = Y;
    ClipAxis(SX, DX, W, S.Region.W, D.Device->SurfaceWidth());
    ClipAxis(SY, DY, H, S.Region.H, D.Device->SurfaceHeight());
    if (W <= 0 || H <= 0) return true; // nothing visible: done
    TDeviceRect Src{S.Region.X + static_cast<int>(SX), S.Region.Y + static_cast<int>(SY),
                    static_cast<int>(W), static_cast<int>(H)};
    TDeviceRect Dst{static_cast<int>(DX), static_cast<int>(DY), static_cast<int>(W),
                    static_cast<int>(H)};
    D.Device->Copy(*S.Sheet, Src, Dst, Transparent || S.Alpha);
    return true;
}

bool TDirectDrawSurface::Draw(int32_t X, int32_t Y, const TDirectDrawSurface& Source,
                              const TRect& SrcRect, bool Transparent, TPatternFlips Flips) {
    const TImpl& D = *FImpl;
    const TImpl& S = *Source.FImpl;
    if (!D.Device || D.Sheet || !S.Sheet || !S.Sheet->Usable() || SrcRect.Width() <= 0 ||
        SrcRect.Height() <= 0)
        return false;
    const bool Diagonal = Flips.Contains(pfDiagonal);
    const bool H = Flips.Contains(pfHorizontal), V = Flips.Contains(pfVertical);
    // The source rectangle's part within the source, as offsets into it.
    const int64_t W = SrcRect.Width(), Hh = SrcRect.Height();
    const int64_t A0 = std::max<int64_t>(0, -int64_t{SrcRect.Left});
    const int64_t B0 = std::max<int64_t>(0, -int64_t{SrcRect.Top});
    const int64_t A1 = std::min<int64_t>(W, int64_t{S.Region.W} - SrcRect.Left);
    const int64_t B1 = std::min<int64_t>(Hh, int64_t{S.Region.H} - SrcRect.Top);
    if (A0 >= A1 || B0 >= B1) return true; // nothing of the source: done
    // Offsets of the source rectangle to those of the drawn one and back:
    // the diagonal swaps the axes, then each flip mirrors its axis.
    const int64_t DW = Diagonal ? Hh : W, DH = Diagonal ? W : Hh;
    struct TSpan {
        int64_t X0, X1, Y0, Y1;
    };
    auto ToDrawn = [&](TSpan R) {
        if (Diagonal) R = {R.Y0, R.Y1, R.X0, R.X1};
        if (H) R = {DW - R.X1, DW - R.X0, R.Y0, R.Y1};
        if (V) R = {R.X0, R.X1, DH - R.Y1, DH - R.Y0};
        return R;
    };
    auto ToSource = [&](TSpan R) {
        if (H) R = {DW - R.X1, DW - R.X0, R.Y0, R.Y1};
        if (V) R = {R.X0, R.X1, DH - R.Y1, DH - R.Y0};
        if (Diagonal) R = {R.Y0, R.Y1, R.X0, R.X1};
        return R;
    };
    TSpan Drawn = ToDrawn({A0, A1, B0, B1});
    // Clipped to the drawing surface, in 64 bits so that nothing overflows.
    Drawn.X0 = std::max(Drawn.X0, -int64_t{X});
    Drawn.Y0 = std::max(Drawn.Y0, -int64_t{Y});
    Drawn.X1 = std::min(Drawn.X1, int64_t{D.Device->SurfaceWidth()} - X);
    Drawn.Y1 = std::min(Drawn.Y1, int64_t{D.Device->SurfaceHeight()} - Y);
    if (Drawn.X0 >= Drawn.X1 || Drawn.Y0 >= Drawn.Y1) return true; // nothing visible: done
    const TSpan From = ToSource(Drawn);
    const int64_t Left = SrcRect.Left + From.X0, Top = SrcRect.Top + From.Y0;
    const int64_t Width = From.X1 - From.X0, Height = From.Y1 - From.Y0;
    // A diagonal flip copies from the picture turned, mirrored as asked.
    TDeviceRect Src =
        Diagonal
            ? TDeviceRect{S.Turned.X + static_cast<int>(Top), S.Turned.Y + static_cast<int>(Left),
                          static_cast<int>(Height), static_cast<int>(Width)}
            : TDeviceRect{S.Region.X + static_cast<int>(Left), S.Region.Y + static_cast<int>(Top),
                          static_cast<int>(Width), static_cast<int>(Height)};
    TDeviceRect Dst{static_cast<int>(X + Drawn.X0), static_cast<int>(Y + Drawn.Y0),
                    static_cast<int>(Drawn.X1 - Drawn.X0), static_cast<int>(Drawn.Y1 - Drawn.Y0)};
    const uint8_t Flip = static_cast<uint8_t>((H ? kFlipHorizontal : 0) | (V ? kFlipVertical : 0));
    D.Device->CopyFlipped(*S.Sheet, Src, Dst, Transparent || S.Alpha, Flip);
    return true;
}

bool TDirectDrawSurface::TextOut(int32_t X, int32_t Y, const std::string& Text, TColor Color) {
    if (FImpl->Sheet || !FImpl->Device) return false;
    FImpl->Device->DrawText(X, Y, Text, Color);
    return true;
}

TTextExtent TDirectDrawSurface::TextExtent(const std::string& Text) const {
    TTextExtent Extent;
    if (FImpl->Sheet || !FImpl->Device || Text.empty()) return Extent;
    int W = 0, H = 0;
    FImpl->Device->MeasureText(Text, W, H);
    Extent.Width = W;
    Extent.Height = H;
    return Extent;
}

bool TDirectDrawSurface::ReadPixels(std::vector<uint32_t>& Pixels) const {
    if (FImpl->Sheet || !FImpl->Device) return false;
    return FImpl->Device->ReadSurface(Pixels);
}

// --- TDXDraw ---------------------------------------------------------------

namespace {

int Clamp32(int64_t V) {
    return static_cast<int>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

// How many controls come before Target in a walk of Root's tree, each
// container before what it holds and siblings in their order: later ones
// are drawn over earlier ones. Found reports whether Target was reached.
uint64_t TreeOrder(const TWinControl& Root, const TControl* Target, bool& Found) {
    uint64_t Count = 0;
    for (int32_t I = 0; I < Root.GetControlCount() && !Found; ++I) {
        const TControl* C = Root.GetControl(I);
        ++Count;
        if (C == Target) {
            Found = true;
            break;
        }
        if (const auto* Container = dynamic_cast<const TWinControl*>(C))
            Count += TreeOrder(*Container, Target, Found);
    }
    return Count;
}

} // namespace

TSurfacePlace TDXDraw::TImpl::SurfacePlace() const {
    TSurfacePlace Place;
    Place.Around = Owner.GetColor();
    int64_t X, Y;
    FormOrigin(&Owner, X, Y);
    Place.Control = TDeviceRect{Clamp32(X), Clamp32(Y), Owner.GetWidth(), Owner.GetHeight()};
    // Clipped to every parent below the form (the form clips to its window).
    int64_t L = X, T = Y, R = X + Owner.GetWidth(), B = Y + Owner.GetHeight();
    const TWinControl* Form = nullptr;
    bool Shown = Owner.GetVisible();
    for (const TWinControl* P = Owner.GetParent(); P; P = P->GetParent()) {
        if (!P->GetParent()) {
            Form = P;
            break;
        }
        Shown = Shown && P->GetVisible();
        int64_t PX, PY;
        FormOrigin(P, PX, PY);
        L = std::max(L, PX);
        T = std::max(T, PY);
        R = std::min(R, PX + P->GetWidth());
        B = std::min(B, PY + P->GetHeight());
    }
    Place.Clip = TDeviceRect{Clamp32(L), Clamp32(T), Clamp32(std::max<int64_t>(R - L, 0)),
                             Clamp32(std::max<int64_t>(B - T, 0))};
    bool Found = false;
    if (Form) Place.Order = TreeOrder(*Form, &Owner, Found);
    Place.Shown = Shown && Found && Owner.GetParentForm() != nullptr;
    return Place;
}

TDXDraw::TDXDraw(TComponent* AOwner)
    : TControl(AOwner), FImpl(std::make_unique<TImpl>(*this)),
      FBlank(std::unique_ptr<TDirectDrawSurface>(
          new TDirectDrawSurface(std::make_unique<TDirectDrawSurface::TImpl>()))) {}

TDXDraw::~TDXDraw() {
    // Taken off its form first, while it can still show the window without
    // itself: what was under it shows again.
    if (HandleAllocated()) SetParent(nullptr);
    Finalize();
    for (TSurfaceClient* Client : std::vector<TSurfaceClient*>(FClients))
        Client->DXDrawDestroyed();
}

void TDXDraw::Initialize() {
    // Any handler may destroy the control (or its form): nothing of it is
    // touched afterwards then.
    const TDestroyWatch Watch(this);
    if (FInitialized) Finalize();
    if (Watch.Destroyed()) return;
    FBusy = true;
    try {
        TForm* Form = GetParentForm();
        if (!Form) throw EDirectDrawError("Form not found");
        if (!FImpl->Device) {
            FImpl->Device = MakeDrawDevice();
            if (FImpl->Device) FImpl->Device->SetPlacer(FImpl.get());
        }
        if (!FImpl->Device)
            Check(TDeviceResult{TDeviceStep::Video, "no window system"}, FImpl->VideoStreak);
        TDrawDevice& Device = *FImpl->Device;
        Check(Device.StartVideo(), FImpl->VideoStreak);
        Check(Device.Open(FormWindowNeeded()), FImpl->OpenStreak);
        MakeSurface();
        FInitialized = true;
        FBusy = false;
        for (TNotifyEvent* Event :
             {&OnInitializing, &OnInitialize, &OnInitializeSurface, &OnRestoreSurface}) {
            // A handler may also have stopped the drawing system: the start
            // is over then.
            if (*Event) (*Event)(this);
            if (Watch.Destroyed() || !FInitialized) return;
        }
        FBusy = true;
        for (TSurfaceClient* Client : FClients)
            Client->BuildSurfaces();
        FBusy = false;
    } catch (...) {
        if (!Watch.Destroyed()) {
            FBusy = false;
            Finalize();
        }
        throw;
    }
}

void TDXDraw::MakeSurface() {
    FSurface.reset();
    const TDeviceRect Control = FImpl->SurfacePlace().Control;
    Check(FImpl->Device->MakeSurface(Control), FImpl->SurfaceStreak);
    auto Impl = std::make_unique<TDirectDrawSurface::TImpl>();
    Impl->Device = FImpl->Device.get();
    FSurface.reset(new TDirectDrawSurface(std::move(Impl)));
}

void TDXDraw::Finalize() {
    bool Was = FInitialized;
    FInitialized = false;
    FBusy = true;
    if (Was && OnFinalize) {
        // The handler may destroy the control: its destructor has stopped
        // the drawing system then.
        const TDestroyWatch Watch(this);
        try {
            OnFinalize(this);
        } catch (...) {
            if (!Watch.Destroyed()) FBusy = false;
            throw;
        }
        if (Watch.Destroyed()) return;
    }
    // What the surface holds goes with it: no recorded draw is carried out.
    if (FImpl->Device) FImpl->Device->DropSurface();
    for (TSurfaceClient* Client : FClients)
        Client->FreeSurfaces();
    FSurface.reset();
    if (FImpl->Device) FImpl->Device->Close();
    FSurfacesLost = false;
    FBusy = false;
}

std::string TDXDraw::GetDrawingDevice() const {
    if (!FInitialized || !FImpl->Device) return "";
    return FImpl->Device->Kind();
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
        for (TSurfaceClient* Client : FClients) {
            Client->FreeSurfaces();
            Client->BuildSurfaces();
        }
        FSurfacesLost = false;
        FBusy = false;
        if (OnRestoreSurface) {
            // The handler may destroy the control: it can draw no more then.
            const TDestroyWatch Watch(this);
            OnRestoreSurface(this);
            if (Watch.Destroyed()) return false;
        }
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
    TDrawDevice& Device = *FImpl->Device;
    Device.Present(Wait);
    // Contents that could not be kept are lost surfaces: the next
    // surface-ready test makes them again.
    if (Device.SurfaceLost()) FSurfacesLost = true;
}

void TDXDraw::Paint() {
    if (!FPresentOnPaint || !FInitialized || FBusy || !FSurface || FSurfacesLost) return;
    TDrawDevice& Device = *FImpl->Device;
    Device.PresentBeforePaint();
    if (Device.SurfaceLost()) FSurfacesLost = true;
}

void TDXDraw::Moved() {
    // The same contents at the new place; the window shows no trace of the
    // old one.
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
    case TFormNotice::ShownAgain:
        // Shown again after a close: drawing as before it.
        if (FStoppedByClose && !FInitialized) {
            FStoppedByClose = false;
            Initialize();
        }
        break;
    case TFormNotice::CloseRequest:
        if (FInitialized) FStoppedByClose = true;
        Finalize();
        break;
    case TFormNotice::SurfacesLost:
        if (FInitialized) FSurfacesLost = true;
        break;
    case TFormNotice::Exposed:
        if (FImpl->Device) FImpl->Device->MarkScreenStale();
        // The paint that follows presents nothing: the window shows the
        // last frame presented again.
        if (!FPresentOnPaint && FInitialized) Present();
        break;
    case TFormNotice::Rearranged:
        // What the window shows, without the control that went.
        if (FInitialized) Present();
        break;
    }
}

void TDXDraw::SetFont(const std::string& FileName, int32_t Size) {
    if (Size < 1 || Size > 1000) throw Exception(Format("Font size %d is not valid", Size));
    if (!FImpl->Device) FImpl->Device = MakeDrawDevice();
    // Without a window system nothing is drawn, text neither.
    if (!FImpl->Device) return;
    const TDeviceResult Result = FImpl->Device->SetFont(FileName, Size);
    if (!Result.Ok())
        throw Exception(Format("Cannot load font \"%s\" (%s)",
                               FileName.empty() ? "DejaVu Sans" : FileName.c_str(),
                               Result.Reason.c_str()));
}

void TDXDraw::AttachClient(TSurfaceClient* Client) {
    if (Client && std::find(FClients.begin(), FClients.end(), Client) == FClients.end())
        FClients.push_back(Client);
}

void TDXDraw::DetachClient(TSurfaceClient* Client) {
    FClients.erase(std::remove(FClients.begin(), FClients.end(), Client), FClients.end());
}

std::vector<std::unique_ptr<TDirectDrawSurface>>
TDXDraw::MakePictureSurfaces(const std::vector<TSheetPicture>& Pictures) {
    std::vector<std::unique_ptr<TDirectDrawSurface>> Surfaces;
    if (!FImpl->Device || !FImpl->Device->IsOpen() || Pictures.empty()) return Surfaces;
    std::shared_ptr<TPictureSheet> Sheet;
    std::vector<TDeviceRect> Places, Turned;
    Check(FImpl->Device->MakeSheet(Pictures, Sheet, Places, Turned), FImpl->PictureStreak);
    for (std::size_t I = 0; I < Places.size(); ++I) {
        auto Impl = std::make_unique<TDirectDrawSurface::TImpl>();
        Impl->Device = FImpl->Device.get();
        Impl->Sheet = Sheet;
        Impl->Region = Places[I];
        if (I < Turned.size()) Impl->Turned = Turned[I];
        Impl->Alpha = I < Pictures.size() && Pictures[I].Alpha;
        Surfaces.push_back(
            std::unique_ptr<TDirectDrawSurface>(new TDirectDrawSurface(std::move(Impl))));
    }
    return Surfaces;
}

} // namespace mapgame
