// The drawing device over its window's driver: its start and stop, the
// drawing surface's recorded draws and repeated frames, text into draws,
// picture sheets, read-back and presents through the window's frame.
#include "draw/DrawCore.h"

#include "Faults.h"
#include "draw/SheetPixels.h"
#include "draw/WindowFrame.h"
#include "Video.h"

#include <algorithm>

namespace mapgame {

namespace {

SDL_Rect ToSdl(const TDeviceRect& R) {
    return SDL_Rect{R.X, R.Y, R.W, R.H};
}

} // namespace

// --- TSheet ----------------------------------------------------------------

TSheet::TSheet(TWindowFrame& Owner, int Width, int Height, bool Translucent, bool Holes)
    : FOwner(&Owner), FWidth(Width), FHeight(Height), FTranslucent(Translucent), FHoles(Holes) {
    FOwner->AddSheet(*this);
}

void TSheet::Leave() {
    if (FOwner) FOwner->ForgetSheet(*this);
    FOwner = nullptr;
}

// --- Start and stop --------------------------------------------------------

std::unique_ptr<TDrawDevice> MakeCoreDevice() {
    return std::make_unique<TCoreDevice>();
}

TCoreDevice::~TCoreDevice() {
    Close();
}

TDeviceResult TCoreDevice::StartVideo() {
    if (FVideoStarted) return {};
    const bool Injected = FaultActive(TFault::VideoInit);
    if (Injected || !mapgame::StartVideo()) return FailedStep(TDeviceStep::Video, Injected);
    FVideoStarted = true;
    return {};
}

TDeviceResult TCoreDevice::Open(TWindowHandle Window) {
    std::shared_ptr<TWindowFrame> Frame = TWindowFrame::ForWindow(NativeWindow(Window));
    TDeviceResult Result = Frame->Open();
    if (!Result.Ok()) return Result;
    FFrame = std::move(Frame);
    FFrame->Join(*this);
    return {};
}

void TCoreDevice::Close() {
    DropSurface();
    // The glyphs' sheets go before the driver may; the font stays.
    if (FText) FText->DropSheets();
    if (FFrame) FFrame->Leave(*this);
    FFrame.reset(); // the last device on the window takes the driver with it
    if (FVideoStarted) mapgame::StopVideo();
    FVideoStarted = false;
}

const char* TCoreDevice::Kind() const {
    return FFrame ? FFrame->Driver().Kind() : "";
}

void TCoreDevice::MarkScreenStale() {
    if (FFrame) FFrame->MarkScreenStale();
}

// --- The drawing surface ---------------------------------------------------

void TCoreDevice::DropSurface() {
    FPending.clear();
    FPendingTranslucent = false;
    FDone.clear();
    FTarget.reset();
    FSurfaceW = FSurfaceH = 0;
    // What the window showed of the surface goes at its next present.
    MarkScreenStale();
    MarkPresented();
}

TDeviceResult TCoreDevice::MakeSurface(const TDeviceRect& Control) {
    DropSurface();
    if (!FFrame) {
        SDL_SetError("The device is not open");
        return FailedStep(TDeviceStep::Surface, false);
    }
    TDriver& Driver = FFrame->Driver();
    const int W = std::max(Control.W, 1), H = std::max(Control.H, 1);
    // Each present clips the output to the surfaces' visible parts; this
    // first clip tells whether the driver can clip there at all.
    bool Injected = FaultActive(TFault::Clip);
    if (Injected || !Driver.ClipsTo(SDL_Rect{Control.X, Control.Y, W, H}))
        return FailedStep(TDeviceStep::Clip, Injected);
    // Room for a frame of one draw per 16 x 16 pixels, so that recording a
    // frame allocates nothing during a paint; larger frames grow the lists.
    const std::size_t Draws =
        std::min(static_cast<std::size_t>(W / 16 + 2) * static_cast<std::size_t>(H / 16 + 2) + 1,
                 ReservedDraws);
    Injected = FaultActive(TFault::DrawingSurface);
    if (!Injected) FTarget = Driver.MakeTarget(W, H, Draws);
    if (!FTarget) return FailedStep(TDeviceStep::Surface, Injected);
    FSurfaceW = W;
    FSurfaceH = H;
    FPending.reserve(Draws);
    FDone.reserve(Draws);
    // Black, and not yet shown.
    FChanged = true;
    FDirty = SDL_Rect{0, 0, W, H};
    MarkScreenStale();
    return {};
}

void TCoreDevice::Fill(TColor Color) {
    if (!HasSurface()) return;
    // A whole fill hides every draw recorded before it.
    FPending.clear();
    FPendingTranslucent = false;
    TDrawOp Op;
    Op.Dst = SDL_Rect{0, 0, FSurfaceW, FSurfaceH};
    Op.Color = Color & 0xFFFFFF;
    FPending.push_back(Op);
}

void TCoreDevice::FillRect(const TDeviceRect& Dst, TColor Color) {
    if (!HasSurface() || Dst.W <= 0 || Dst.H <= 0) return;
    TDrawOp Op;
    Op.Dst = ToSdl(Dst);
    Op.Color = Color & 0xFFFFFF;
    if (WholeFill(Op, FSurfaceW, FSurfaceH)) return Fill(Color);
    Record(Op);
}

void TCoreDevice::Copy(const TPictureSheet& Picture, const TDeviceRect& Src, const TDeviceRect& Dst,
                       bool Blend) {
    CopyFlipped(Picture, Src, Dst, Blend, 0);
}

void TCoreDevice::CopyFlipped(const TPictureSheet& Picture, const TDeviceRect& Src,
                              const TDeviceRect& Dst, bool Blend, uint8_t Flip) {
    // Every sheet drawn from was made by this platform's devices.
    const auto& Source = static_cast<const TSheet&>(Picture);
    // A sheet of another window cannot be drawn from here, nor an orphan
    // (its owner went).
    if (!HasSurface() || Source.Owner() != FFrame.get()) return;
    TDrawOp Op;
    Op.Sheet = &Source;
    Op.Src = ToSdl(Src);
    Op.Dst = ToSdl(Dst);
    Op.Color = kUntinted;
    Op.Blend = Blend;
    Op.Flip = Flip & (kFlipHorizontal | kFlipVertical);
    Record(Op);
}

void TCoreDevice::Record(const TDrawOp& Op) {
    if (FPending.size() >= MaxPending) CarryOut();
    if (Op.Sheet && Op.Blend && Op.Sheet->Translucent()) FPendingTranslucent = true;
    FPending.push_back(Op);
}

void TCoreDevice::CarryOut() {
    if (FPending.empty() || !FTarget) return;
    const bool Cleared = WholeFill(FPending.front(), FSurfaceW, FSurfaceH);
    const bool Repeat = FPending == FDone && (Cleared || !FPendingTranslucent);
    if (!Repeat) {
        const SDL_Rect Drawn = FTarget->Run(FPending, FDone);
        if (Drawn.w > 0 && Drawn.h > 0) {
            if (!FChanged) FDirty = SDL_Rect{0, 0, 0, 0};
            GrowBox(FDirty, Drawn);
            FChanged = true;
        }
        // Copied, not swapped: both lists keep their room, so steady frames
        // allocate nothing.
        FDone.assign(FPending.begin(), FPending.end());
    }
    FPending.clear();
    FPendingTranslucent = false;
}

void TCoreDevice::ForgetSheet(const TSheet& Sheet) {
    // The surface keeps what was drawn from the sheet.
    auto Uses = [&](const std::vector<TDrawOp>& Ops) {
        return std::any_of(Ops.begin(), Ops.end(),
                           [&](const TDrawOp& Op) { return Op.Sheet == &Sheet; });
    };
    if (Uses(FPending)) CarryOut();
    if (FTarget && Uses(FDone)) {
        FTarget->KeepContents(FDone);
        // A later sheet at the same address would pass for this one.
        FDone.clear();
    }
}

bool TCoreDevice::ReadSurface(std::vector<uint32_t>& Pixels) {
    if (!HasSurface()) return false;
    CarryOut();
    return FTarget->Read(Pixels, FDone);
}

TSurfacePlace TCoreDevice::Place() const {
    if (!FPlacer) return {};
    return FPlacer->SurfacePlace();
}

// --- Presents --------------------------------------------------------------

void TCoreDevice::Present(bool Wait) {
    // Where the surface shows is the placer's to say, for every surface of
    // the window alike.
    if (!HasSurface() || !FFrame) return;
    FFrame->Present(*this, Wait);
}

void TCoreDevice::PresentBeforePaint() {
    if (!HasSurface() || !FFrame) return;
    if (FFrame->PresentedByWaits()) {
        CarryOut(); // shown by the window's next waiting present
        return;
    }
    FFrame->Present(*this, false);
}

// --- Text ------------------------------------------------------------------

TTextRenderer& TCoreDevice::Text() {
    if (!FText) FText = std::make_unique<TTextRenderer>();
    return *FText;
}

TDeviceResult TCoreDevice::SetFont(const std::string& FileName, int Size) {
    std::string Reason;
    if (!Text().SetFont(FileName, Size, Reason)) return TDeviceResult{TDeviceStep::Surface, Reason};
    return {};
}

void TCoreDevice::MeasureText(const std::string& Text, int& Width, int& Height) {
    this->Text().Layout(Text, nullptr, nullptr, Width, Height);
}

void TCoreDevice::DrawText(int X, int Y, const std::string& Text, TColor Color) {
    if (!HasSurface() || Text.empty()) return;
    int W = 0, H = 0;
    this->Text().Layout(Text, this, &FGlyphs, W, H);
    for (const TPlacedGlyph& G : FGlyphs) {
        TDrawOp Op;
        if (!ClipGlyph(G, X, Y, FSurfaceW, FSurfaceH, Op.Src, Op.Dst)) continue;
        Op.Sheet = static_cast<const TSheet*>(G.Sheet);
        Op.Color = Color & 0xFFFFFF;
        Op.Blend = true;
        Record(Op);
    }
}

std::unique_ptr<TPictureSheet> TCoreDevice::MakeGlyphSheet(int Side) {
    if (!FFrame) return nullptr;
    TDriver& Driver = FFrame->Driver();
    const TImageLimit Max = Driver.MaxImage();
    if (Side > Max.W || Side > Max.H) return nullptr;
    return Driver.MakeSheet(*FFrame, Side, Side, nullptr, true, true);
}

bool TCoreDevice::PutGlyph(TPictureSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) {
    return FFrame && FFrame->Driver().PutPixels(static_cast<TSheet&>(Sheet), Where, Pixels);
}

// --- Picture sheets --------------------------------------------------------

TDeviceResult TCoreDevice::MakeSheet(const std::vector<TSheetPicture>& Pictures,
                                     std::shared_ptr<TPictureSheet>& Sheet,
                                     std::vector<TDeviceRect>& Places,
                                     std::vector<TDeviceRect>& Turned) {
    Sheet.reset();
    Places.clear();
    Turned.clear();
    if (FaultActive(TFault::PictureSurface)) return FailedStep(TDeviceStep::Surface, true);
    if (!FFrame) {
        SDL_SetError("The device is not open");
        return FailedStep(TDeviceStep::Surface, false);
    }
    TDriver& Driver = FFrame->Driver();
    // A row of the sheet is at most as wide as an image may be, and 2048;
    // a sheet higher than an image may be is refused.
    const TImageLimit Max = Driver.MaxImage();
    SDL_Surface* Pixels = MakeSheetPixels(Pictures, std::min(Max.W, 2048), Max.H, Places, Turned);
    if (!Pixels) return FailedStep(TDeviceStep::Surface, false);
    const bool Translucent = std::any_of(Pictures.begin(), Pictures.end(),
                                         [](const TSheetPicture& P) { return P.Alpha; });
    // Keyed pictures and pictures without pixels leave holes in the sheet.
    const bool Keyed = std::any_of(Pictures.begin(), Pictures.end(),
                                   [](const TSheetPicture& P) { return P.Keyed || !P.Pixels; });
    std::unique_ptr<TSheet> Made =
        Driver.MakeSheet(*FFrame, Pixels->w, Pixels->h, Pixels, Translucent, Translucent || Keyed);
    if (!Made) {
        Places.clear();
        Turned.clear();
        return FailedStep(TDeviceStep::Surface, false);
    }
    Sheet = std::move(Made);
    return {};
}

} // namespace mapgame
