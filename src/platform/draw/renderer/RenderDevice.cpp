/*
 * Records each drawing control's draws as a list of operations, then decides at each realized
 * frame whether the surface needs a texture of its own or can be redrawn straight into the window
 * from that list. Fills, copies and text append TDrawOp entries to FPending. Realize compares them
 * with FDone, the draws last carried out, and either keeps the surface direct (FBase under FDone)
 * or materializes a target texture and runs the draws into it. When the window renderer composes a
 * frame, it calls DrawInto, which replays FDone with batched geometry or copies the texture. Open
 * must succeed before MakeSurface, and MakeSurface before any draw.
 */
#include "draw/renderer/RenderDevice.h"

#include "Faults.h"
#include "draw/SheetPixels.h"
#include "draw/Text.h"
#include "window/Video.h"
#include "draw/renderer/WindowRenderer.h"
#include "os/Os.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace mapgame {

namespace {

// The same layout serves surface textures, picture sheets and ReadSurface, so read pixels come
// back in the layout the sheets were filled with.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

SDL_Rect ToSdl(const TDeviceRect& R) {
    return SDL_Rect{R.X, R.Y, R.W, R.H};
}

void SetDrawColor(SDL_Renderer* R, TColor Color) {
    // TColor keeps red in the low byte, green in the next and blue in the third; 0x0000FF gives
    // red 255. Alpha is always opaque.
    SDL_SetRenderDrawColor(R, Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF, 0xFF);
}

} // namespace

// --- TSheet ----------------------------------------------------------------

TSheet::TSheet(TWindowRenderer* Owner, SDL_Texture* Texture, int Width, int Height,
               bool Translucent)
    : FOwner(Owner), FTexture(Texture), FWidth(Width), FHeight(Height), FTranslucent(Translucent) {
    // Registering with the window's renderer lets it orphan the sheet if the renderer goes first.
    FOwner->AddSheet(*this);
}

TSheet::~TSheet() {
    // Telling the owner first lets every device carry out or keep draws that still use this sheet
    // while its texture exists; an orphaned sheet has neither owner nor texture.
    if (FOwner) FOwner->ForgetSheet(*this);
    if (FTexture) SDL_DestroyTexture(FTexture);
}

// --- TRenderDevice: start and stop -----------------------------------------

TRenderDevice::~TRenderDevice() {
    Close();
}

TDeviceResult TRenderDevice::Fail(TDeviceStep Step, bool Injected) {
    // An injected fault gets a fixed reason, since SDL's error text would belong to some earlier
    // call.
    return TDeviceResult{Step, Injected ? "failure injected by a test" : SDL_GetError()};
}

TDeviceResult TRenderDevice::StartVideo() {
    // Each device starts video at most once; FVideoStarted pairs this with the single StopVideo in
    // Close.
    if (FVideoStarted) return {};
    bool Injected = FaultActive(TFault::VideoInit);
    if (Injected || !mapgame::StartVideo()) return Fail(TDeviceStep::Video, Injected);
    FVideoStarted = true;
    return {};
}

std::unique_ptr<TDrawDevice> MakeRenderDevice() {
    return std::make_unique<TRenderDevice>();
}

TDeviceResult TRenderDevice::Open(TWindowHandle Window) {
    // Devices already on the window share its renderer; the first device gets a new one that Open
    // then opens.
    FWindow = TWindowRenderer::ForWindow(NativeWindow(Window));
    TDeviceResult Result = FWindow->Open();
    if (!Result.Ok()) {
        // A failed open drops this device's share, so a later Open chooses again.
        FWindow.reset();
        return Result;
    }
    FRenderer = FWindow->Renderer();
    // The device joins the window's surfaces only after a successful open.
    FWindow->AddSurface(*this);
    SDL_RendererInfo Info{};
    // FSoftware stays false when the renderer's info cannot be read; it selects the separate
    // handling of thin mirrored copies in DrawDirect.
    FSoftware = SDL_GetRendererInfo(FRenderer, &Info) == 0 && (Info.flags & SDL_RENDERER_SOFTWARE);
    return {};
}

void TRenderDevice::Close() {
    // The surface's texture is destroyed while this device still holds the renderer.
    DropSurface();
    // The glyphs' sheets go before the renderer may; the font stays.
    if (FText) FText->DropSheets();
    if (FWindow) FWindow->RemoveSurface(*this);
    FWindow.reset(); // the last device on the window takes the renderer with it
    FRenderer = nullptr;
    // Paired with StartVideo: only a device that started video stops it.
    if (FVideoStarted) mapgame::StopVideo();
    FVideoStarted = false;
}

void TRenderDevice::MarkScreenStale() {
    if (FWindow) FWindow->MarkScreenStale();
}

bool TRenderDevice::SetTarget(SDL_Texture* Texture) {
    // False when the device has no window.
    return FWindow && FWindow->SetTarget(Texture);
}

// --- The drawing surface ---------------------------------------------------

void TRenderDevice::DropSurface() {
    FPending.clear();
    FPendingTranslucent = false;
    FDone.clear();
    FHistory.clear();
    FHistoryLost = false;
    // The window is told of the texture before it is destroyed, so it can drop any use of it.
    if (FTarget) {
        if (FWindow) FWindow->TextureGone(FTarget);
        SDL_DestroyTexture(FTarget);
    }
    FTarget = nullptr;
    FSurfaceW = FSurfaceH = 0;
    // What the window showed of the surface goes at its next present.
    MarkScreenStale();
    // A new or dropped surface is direct, not lost, with a black base and no recorded draws.
    FDirect = true;
    FLost = false;
    FBase = clBlack;
}

TDeviceResult TRenderDevice::MakeSurface(const TDeviceRect& ControlRect, TColor Around) {
    const SDL_Rect Control = ToSdl(ControlRect);
    DropSurface();
    // A zero or negative control size still gives a 1 x 1 surface, so HasSurface holds after a
    // successful MakeSurface.
    int W = std::max(Control.w, 1), H = std::max(Control.h, 1);

    // Each present clips the output to the surfaces' visible parts; this
    // first clip tells whether the renderer can clip at all.
    static_cast<void>(Around);
    // The clip is tried on the window's output, not on a texture.
    SetTarget(nullptr);
    SDL_Rect Clip{Control.x, Control.y, W, H};
    bool Injected = FaultActive(TFault::ClipRect);
    if (Injected || SDL_RenderSetClipRect(FRenderer, &Clip) != 0)
        return Fail(TDeviceStep::Clipper, Injected);

    // The surface gets a texture only when a frame cannot be drawn straight
    // into the window, but it must be able to get one.
    Injected = FaultActive(TFault::DrawingSurface);
    SDL_RendererInfo Info{};
    if (Injected || SDL_GetRendererInfo(FRenderer, &Info) != 0)
        return Fail(TDeviceStep::Surface, Injected);
    // A reported limit of 0 counts as no limit on that axis; with a limit of 4096, a width of 5000
    // fails with SDL's error set to the limits.
    if ((Info.max_texture_width > 0 && W > Info.max_texture_width) ||
        (Info.max_texture_height > 0 && H > Info.max_texture_height)) {
        SDL_SetError("Texture dimensions are limited to %dx%d", Info.max_texture_width,
                     Info.max_texture_height);
        return Fail(TDeviceStep::Surface, false);
    }
    FSurfaceW = W;
    FSurfaceH = H;
    // Room for a frame of one draw per 16 x 16 pixels, so that recording a
    // frame allocates nothing during a paint; larger frames grow the lists.
    const std::size_t Draws =
        std::min(static_cast<std::size_t>(W / 16 + 2) * static_cast<std::size_t>(H / 16 + 2) + 1,
                 ReservedDraws);
    // For a 640 x 480 surface this reserves (40 + 2) * (30 + 2) + 1 = 1345 draws per list, well
    // under ReservedDraws.
    FPending.reserve(Draws);
    FDone.reserve(Draws);
    FHistory.reserve(Draws);
    FScratch.reserve(Draws);
    std::vector<SDL_Vertex>& Vertices = FWindow->Vertices();
    std::vector<int>& Indices = FWindow->Indices();
    // The batch buffers are the window's and shared by its devices: 16384 vertices and 24576
    // indices, the most one DrawDirect batch needs, so its resizes allocate nothing.
    if (Vertices.capacity() < BatchQuads * 4) Vertices.reserve(BatchQuads * 4);
    if (Indices.capacity() < BatchQuads * 6) Indices.reserve(BatchQuads * 6);
    FChanged = true; // black, and not yet shown
    MarkScreenStale();
    return {};
}

void TRenderDevice::Fill(TColor Color) {
    if (!HasSurface()) return;
    // A whole fill hides every draw recorded before it.
    FPending.clear();
    FPendingTranslucent = false;
    TDrawOp Op;
    Op.Dst = SDL_Rect{0, 0, FSurfaceW, FSurfaceH};
    // Fill takes the place of every pending draw, which lets Realize treat the frame as cleared
    // and take its colour as FBase.
    Op.Color = Color;
    FPending.push_back(Op);
}

void TRenderDevice::FillRect(const TDeviceRect& Dst, TColor Color) {
    if (!HasSurface() || Dst.W <= 0 || Dst.H <= 0) return;
    TDrawOp Op;
    Op.Dst = ToSdl(Dst);
    Op.Color = Color;
    // A rectangle covering the whole surface becomes a Fill, so it too drops earlier pending
    // draws.
    if (WholeFill(Op)) return Fill(Color);
    // At MaxPending the draws so far are carried out first, keeping the list bounded.
    if (FPending.size() >= MaxPending) Realize();
    FPending.push_back(Op);
}

void TRenderDevice::Copy(const TPictureSheet& Picture, const TDeviceRect& Src,
                         const TDeviceRect& Dst, bool Blend) {
    // Every sheet drawn from was made by a device of this kind.
    const auto& Source = static_cast<const TSheet&>(Picture);
    // A sheet of another window's renderer cannot be drawn from here.
    if (!HasSurface() || !Source.Texture() || Source.Owner() != FWindow.get()) return;
    TDrawOp Op;
    Op.Source = &Source;
    Op.Src = ToSdl(Src);
    Op.Dst = ToSdl(Dst);
    Op.Blend = Blend;
    Op.Color = kUntinted;
    Record(Op);
}

void TRenderDevice::CopyFlipped(const TPictureSheet& Picture, const TDeviceRect& Src,
                                const TDeviceRect& Dst, bool Blend, uint8_t Flip) {
    const auto& Source = static_cast<const TSheet&>(Picture);
    if (!HasSurface() || !Source.Texture()) return;
    TDrawOp Op;
    Op.Source = &Source;
    Op.Src = ToSdl(Src);
    Op.Dst = ToSdl(Dst);
    Op.Blend = Blend;
    Op.Color = kUntinted;
    // Only the two flip bits are kept, so other bits never reach the comparisons or the flip
    // mapping.
    Op.Flip = Flip & (kFlipHorizontal | kFlipVertical);
    Record(Op);
}

void TRenderDevice::Record(const TDrawOp& Op) {
    if (FPending.size() >= MaxPending) Realize();
    // Only a blended copy from a translucent sheet depends on what lies under it; this flag lets
    // Realize decide whether a repeated frame may be skipped.
    if (Op.Blend && Op.Source->Translucent()) FPendingTranslucent = true;
    FPending.push_back(Op);
}

// --- Text ------------------------------------------------------------------

TDeviceResult TRenderDevice::SetFont(const std::string& FileName, int Size) {
    if (!FText) FText = std::make_unique<TTextRenderer>();
    std::string Reason;
    // A font failure is reported as the Surface step with the text renderer's reason.
    if (!FText->SetFont(FileName, Size, Reason)) return TDeviceResult{TDeviceStep::Surface, Reason};
    return {};
}

void TRenderDevice::MeasureText(const std::string& Text, int& Width, int& Height) {
    if (!FText) FText = std::make_unique<TTextRenderer>();
    // No sheet maker and no glyph list are passed: measuring needs no renderer.
    FText->Layout(Text, nullptr, nullptr, Width, Height);
}

void TRenderDevice::DrawText(int X, int Y, const std::string& Text, TColor Color) {
    if (!HasSurface() || Text.empty()) return;
    if (!FText) FText = std::make_unique<TTextRenderer>();
    int W = 0, H = 0;
    // With this device as the sheet maker, layout fills FGlyphs with glyphs placed on sheets from
    // MakeGlyphSheet.
    FText->Layout(Text, this, &FGlyphs, W, H);
    for (const TPlacedGlyph& G : FGlyphs) {
        TDrawOp Op;
        // Glyphs clipped out of the surface entirely are skipped.
        if (!ClipGlyph(G, X, Y, FSurfaceW, FSurfaceH, Op.Src, Op.Dst)) continue;
        Op.Source = static_cast<const TSheet*>(G.Sheet);
        // Only the colour's low 24 bits are kept; white text (0xFFFFFF) equals kUntinted and is
        // drawn as a plain copy, other colours as tinted geometry.
        Op.Color = Color & 0xFFFFFF;
        Op.Blend = true;
        Record(Op);
    }
}

std::unique_ptr<TPictureSheet> TRenderDevice::MakeGlyphSheet(int Side) {
    // Before Open there is no renderer and no sheet.
    if (!FRenderer) return nullptr;
    SDL_RendererInfo Info{};
    SDL_GetRendererInfo(FRenderer, &Info);
    // A side past the renderer's texture limits gives no sheet.
    if ((Info.max_texture_width > 0 && Side > Info.max_texture_width) ||
        (Info.max_texture_height > 0 && Side > Info.max_texture_height))
        return nullptr;
    SDL_Texture* Texture = SDL_CreateTexture(FRenderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, Side, Side);
    if (!Texture) return nullptr;
    // Glyph sheets blend and are marked translucent, so text always counts as a translucent copy.
    SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_BLEND);
    return std::make_unique<TSheet>(FWindow.get(), Texture, Side, Side, true);
}

bool TRenderDevice::PutGlyph(TPictureSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) {
    SDL_Texture* Texture = static_cast<TSheet&>(Sheet).Texture();
    // The pitch Where.w * 4 takes Pixels as rows packed at four bytes per pixel.
    return Texture && SDL_UpdateTexture(Texture, &Where, Pixels, Where.w * 4) == 0;
}

void TRenderDevice::Remember(const std::vector<TDrawOp>& Ops, bool Replace) {
    if (Replace) {
        FHistory.clear();
        FHistoryLost = false;
    }
    // A leading whole fill resets the contents rather than marking a place: fill plus three copies
    // appends three places.
    std::size_t First = !Ops.empty() && WholeFill(Ops.front()) ? 1 : 0;
    // Past MaxHistory the places are dropped and marked lost; Covers then fails until a Replace
    // resets it.
    if (FHistoryLost || FHistory.size() + (Ops.size() - First) > MaxHistory) {
        FHistory.clear();
        FHistoryLost = true;
        return;
    }
    for (std::size_t I = First; I < Ops.size(); ++I)
        FHistory.push_back(Ops[I].Dst);
}

namespace {
// A total order on y, x, w, h; sort and binary_search must use the same one.
bool RectLess(const SDL_Rect& A, const SDL_Rect& B) {
    if (A.y != B.y) return A.y < B.y;
    if (A.x != B.x) return A.x < B.x;
    if (A.w != B.w) return A.w < B.w;
    return A.h < B.h;
}
} // namespace

bool TRenderDevice::Covers(const std::vector<TDrawOp>& Frame) {
    if (FHistoryLost) return false;
    // Most often the frame draws at the very places of the last one.
    if (FHistory.size() == Frame.size()) {
        bool Same = true;
        for (std::size_t I = 0; Same && I < Frame.size(); ++I)
            Same = !Frame[I].Blend && SDL_RectEquals(&Frame[I].Dst, &FHistory[I]);
        if (Same) return true;
    }
    // Otherwise each remembered place must equal some opaque draw's place exactly: history
    // {0,0,16,16} under an opaque draw at {0,0,32,32} is not covered.
    FScratch.clear();
    for (const TDrawOp& Op : Frame)
        if (!Op.Blend) FScratch.push_back(Op.Dst);
    std::sort(FScratch.begin(), FScratch.end(), RectLess);
    for (const SDL_Rect& Place : FHistory)
        if (!std::binary_search(FScratch.begin(), FScratch.end(), Place, RectLess)) return false;
    return true;
}

void TRenderDevice::RunOps(const std::vector<TDrawOp>& Ops) {
    // Fills overwrite rather than blend.
    SDL_SetRenderDrawBlendMode(FRenderer, SDL_BLENDMODE_NONE);
    for (const TDrawOp& Op : Ops) {
        if (!Op.Source) {
            SetDrawColor(FRenderer, Op.Color);
            SDL_RenderFillRect(FRenderer, &Op.Dst);
            continue;
        }
        SDL_Texture* Texture = Op.Source->Texture();
        SDL_BlendMode Mode = Op.Blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, Current;
        // The texture's blend mode is only changed when it differs from what the draw needs.
        if (SDL_GetTextureBlendMode(Texture, &Current) == 0 && Current != Mode)
            SDL_SetTextureBlendMode(Texture, Mode);
        // A failed copy is not reported.
        if (Op.Color == kUntinted) {
            // A tinted copy drawn as geometry may leave its tint on the
            // texture (SDL's software renderer does).
            SDL_SetTextureColorMod(Texture, 0xFF, 0xFF, 0xFF);
            if (Op.Flip == 0) {
                SDL_RenderCopy(FRenderer, Texture, &Op.Src, &Op.Dst);
            } else {
                const int Flip = ((Op.Flip & kFlipHorizontal) ? SDL_FLIP_HORIZONTAL : 0) |
                                 ((Op.Flip & kFlipVertical) ? SDL_FLIP_VERTICAL : 0);
                SDL_RenderCopyEx(FRenderer, Texture, &Op.Src, &Op.Dst, 0.0, nullptr,
                                 static_cast<SDL_RendererFlip>(Flip));
            }
        } else {
            // A tinted copy becomes two triangles over corners 0-1-2 and 0-2-3, and the vertex
            // colour carries the tint.
            SDL_Vertex Quad[4];
            MakeQuad(Op, 0, 0, Quad);
            static const int Corners[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(FRenderer, Texture, Quad, 4, Corners, 6);
        }
    }
}

void TRenderDevice::MakeQuad(const TDrawOp& Op, int DX, int DY, SDL_Vertex* Quad) const {
    // Texture coordinates are the source rectangle divided by the sheet's size: Src.x 32, w 16 on
    // a 256-wide sheet gives U 0.125 to 0.1875.
    const float SW = static_cast<float>(Op.Source->Width()),
                SH = static_cast<float>(Op.Source->Height());
    const float X0 = static_cast<float>(Op.Dst.x + DX), Y0 = static_cast<float>(Op.Dst.y + DY);
    const float X1 = X0 + static_cast<float>(Op.Dst.w), Y1 = Y0 + static_cast<float>(Op.Dst.h);
    const float U[2] = {static_cast<float>(Op.Src.x) / SW,
                        static_cast<float>(Op.Src.x + Op.Src.w) / SW};
    const float V[2] = {static_cast<float>(Op.Src.y) / SH,
                        static_cast<float>(Op.Src.y + Op.Src.h) / SH};
    // The tint's bytes are read as in SetDrawColor, with full alpha.
    const SDL_Color Tint{static_cast<Uint8>(Op.Color & 0xFF),
                         static_cast<Uint8>((Op.Color >> 8) & 0xFF),
                         static_cast<Uint8>((Op.Color >> 16) & 0xFF), 255};
    // A mirrored copy maps each corner of the quad to the opposite edge of
    // the source.
    const int H = (Op.Flip & kFlipHorizontal) ? 1 : 0, Vt = (Op.Flip & kFlipVertical) ? 1 : 0;
    // With H = 1 the left corners take U[1], so the quad's left edge samples the source's right
    // edge.
    Quad[0] = SDL_Vertex{{X0, Y0}, Tint, {U[H], V[Vt]}};
    Quad[1] = SDL_Vertex{{X1, Y0}, Tint, {U[1 - H], V[Vt]}};
    Quad[2] = SDL_Vertex{{X1, Y1}, Tint, {U[1 - H], V[1 - Vt]}};
    Quad[3] = SDL_Vertex{{X0, Y1}, Tint, {U[H], V[1 - Vt]}};
}

bool TRenderDevice::Materialize() {
    // A surface already backed by a texture only reports whether it holds one.
    if (!FDirect) return FTarget != nullptr;
    // Once lost, no texture is tried again until DropSurface or a frame that lets the surface go
    // direct resets FLost.
    if (FLost) return false;
    SDL_Texture* T =
        SDL_CreateTexture(FRenderer, kPixelFormat, SDL_TEXTUREACCESS_TARGET, FSurfaceW, FSurfaceH);
    if (!T) {
        FLost = true;
        return false;
    }
    SDL_SetTextureBlendMode(T, SDL_BLENDMODE_NONE);
    FTarget = T;
    // The surface stops being direct before the switch; if the switch fails, the texture is kept
    // but the surface is lost.
    FDirect = false;
    if (!SetTarget(FTarget)) {
        FLost = true;
        return false;
    }
    // The new texture starts with what the direct surface showed, FBase under FDone, so nothing
    // shown is lost by the switch.
    SetDrawColor(FRenderer, FBase);
    SDL_RenderClear(FRenderer);
    RunOps(FDone);
    return true;
}

void TRenderDevice::Realize() {
    if (FPending.empty()) return;
    // Cleared: the frame starts with a whole fill.
    const bool Cleared = WholeFill(FPending.front());
    // A frame equal to the last is skipped when it cannot depend on what lies under it: it starts
    // with a clear or has no translucent blended copy. FChanged is then left alone.
    if (FPending == FDone && (Cleared || !FPendingTranslucent)) {
        FPending.clear();
        FPendingTranslucent = false;
        return;
    }
    FChanged = true;
    // When the frame clears or opaquely redraws every earlier place, it alone gives the contents:
    // the texture goes and the surface turns direct.
    if (Cleared || Covers(FPending)) {
        // The frame alone shows the surface's contents: no texture needed.
        if (Cleared) FBase = FPending.front().Color;
        if (FTarget) {
            FWindow->TextureGone(FTarget);
            SDL_DestroyTexture(FTarget);
            FTarget = nullptr;
        }
        FDirect = true;
        FLost = false;
        Remember(FPending, true);
    } else {
        // Otherwise the draws land on the texture over what it holds, and their places are added
        // to the history.
        if (Materialize() && SetTarget(FTarget)) RunOps(FPending);
        Remember(FPending, false);
    }
    // Copied, not swapped: both lists keep their room, so steady frames
    // allocate nothing.
    FDone.assign(FPending.begin(), FPending.end());
    FPending.clear();
    FPendingTranslucent = false;
}

void TRenderDevice::ForgetSheet(const TSheet& Sheet) {
    // The surface keeps what was drawn from the sheet.
    auto Uses = [&](const std::vector<TDrawOp>& Ops) {
        return std::any_of(Ops.begin(), Ops.end(),
                           [&](const TDrawOp& Op) { return Op.Source == &Sheet; });
    };
    // Pending draws from the sheet are carried out while its texture still exists.
    if (Uses(FPending)) Realize();
    // A direct surface replays FDone at every present, which would need the sheet; a texture now
    // holds those draws instead.
    if (FDirect && Uses(FDone)) Materialize();
    // Clearing FDone means the next frame is never taken for a repeat of draws from the gone
    // sheet.
    if (!FDirect) FDone.clear();
}

bool TRenderDevice::ReadSurface(std::vector<uint32_t>& Pixels) {
    if (!HasSurface()) return false;
    Realize();
    // Reading needs a texture, so a direct surface gets one here and keeps it until a frame lets
    // it go direct again.
    if (!Materialize() || !SetTarget(FTarget)) return false;
    SDL_Rect Whole{0, 0, FSurfaceW, FSurfaceH};
    Pixels.assign(static_cast<std::size_t>(FSurfaceW) * static_cast<std::size_t>(FSurfaceH), 0);
    return SDL_RenderReadPixels(FRenderer, &Whole, kPixelFormat, Pixels.data(), FSurfaceW * 4) == 0;
}

namespace {
bool Thin(const TDrawOp& Op) {
    // A mirrored, untinted copy one pixel wide or high.
    return Op.Flip != 0 && Op.Color == kUntinted && (Op.Src.w == 1 || Op.Src.h == 1);
}
} // namespace

void TRenderDevice::DrawDirect(const std::vector<TDrawOp>& Ops, int DX, int DY) {
    std::size_t I = 0;
    while (I < Ops.size()) {
        const TDrawOp& First = Ops[I];
        // Only a whole fill at the head is skipped: DrawInto has already laid FBase.
        if (WholeFill(First) && I == 0) {
            ++I; // already the base colour
            continue;
        }
        if (!First.Source) {
            SDL_SetRenderDrawBlendMode(FRenderer, SDL_BLENDMODE_NONE);
            SetDrawColor(FRenderer, First.Color);
            SDL_Rect Dst{First.Dst.x + DX, First.Dst.y + DY, First.Dst.w, First.Dst.h};
            SDL_RenderFillRect(FRenderer, &Dst);
            ++I;
            continue;
        }
        // One batch: the following copies from the same sheet, blended alike.
        const TSheet* Sheet = First.Source;
        SDL_Texture* Texture = Sheet->Texture();
        SDL_BlendMode Mode = First.Blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, Current;
        if (SDL_GetTextureBlendMode(Texture, &Current) == 0 && Current != Mode)
            SDL_SetTextureBlendMode(Texture, Mode);
        // SDL's software renderer samples a mirrored quad one pixel wide or
        // high wrongly: there such a copy is a copy of its own.
        if (FSoftware && Thin(First)) {
            SDL_SetTextureColorMod(Texture, 0xFF, 0xFF, 0xFF); // see RunOps
            const int Flip = ((First.Flip & kFlipHorizontal) ? SDL_FLIP_HORIZONTAL : 0) |
                             ((First.Flip & kFlipVertical) ? SDL_FLIP_VERTICAL : 0);
            const SDL_Rect Dst{First.Dst.x + DX, First.Dst.y + DY, First.Dst.w, First.Dst.h};
            SDL_RenderCopyEx(FRenderer, Texture, &First.Src, &Dst, 0.0, nullptr,
                             static_cast<SDL_RendererFlip>(Flip));
            ++I;
            continue;
        }
        std::size_t End = I;
        // A batch runs while copies share the sheet and blend mode, up to BatchQuads; 5000 such
        // copies give batches of 4096 and 904.
        while (End < Ops.size() && End - I < BatchQuads && Ops[End].Source == Sheet &&
               Ops[End].Blend == First.Blend && !(FSoftware && Thin(Ops[End])))
            ++End;
        // Within the capacity reserved when the surface was made.
        const std::size_t Quads = End - I;
        std::vector<SDL_Vertex>& FVertices = FWindow->Vertices();
        std::vector<int>& FIndices = FWindow->Indices();
        FVertices.resize(Quads * 4);
        FIndices.resize(Quads * 6);
        for (std::size_t Q = 0; Q < Quads; ++Q) {
            MakeQuad(Ops[I + Q], DX, DY, &FVertices[Q * 4]);
            const int Base = static_cast<int>(Q * 4);
            int* Corners = &FIndices[Q * 6];
            for (int K : {0, 1, 2, 0, 2, 3})
                *Corners++ = Base + K;
        }
        I = End;
        // One geometry call per batch; each quad's vertex colour carries its draw's tint, white
        // for untinted copies.
        SDL_RenderGeometry(FRenderer, Texture, FVertices.data(), static_cast<int>(FVertices.size()),
                           FIndices.data(), static_cast<int>(FIndices.size()));
    }
}

void TRenderDevice::Present(bool Wait, const TDeviceRect&, TColor) {
    // Where the surface shows is the placer's to say, for every surface of
    // the window alike.
    if (!HasSurface() || !FWindow) return;
    // The window composes every surface on it from their places and presents, pacing waiting
    // presents.
    FWindow->Present(*this, Wait);
}

void TRenderDevice::PresentBeforePaint(const TDeviceRect&, TColor) {
    if (!HasSurface() || !FWindow) return;
    // While waiting presents drive the window, this surface is only realized and shown by the next
    // one.
    if (FWindow->PresentedByWaits()) {
        Realize(); // shown by the window's next waiting present
        return;
    }
    // Otherwise the window is presented at once, without waiting.
    FWindow->Present(*this, false);
}

TSurfacePlace TRenderDevice::Place() const {
    // Without a placer the default place is returned.
    if (!FPlacer) return {};
    return FPlacer->SurfacePlace();
}

void TRenderDevice::DrawInto(const TSurfacePlace& Place, const TSeenOutput& Seen, bool Alone) {
    // A lost surface or an unshown place draws nothing.
    if (!HasSurface() || FLost || !Place.Shown) return;
    const SDL_Rect Control = ToSdl(Place.Control);
    // Centred in the control; the surface has the control's size.
    SDL_Rect Dst{Control.x + (Control.w - FSurfaceW) / 2, Control.y + (Control.h - FSurfaceH) / 2,
                 FSurfaceW, FSurfaceH};
    const SDL_Rect ControlClip{Control.x, Control.y, std::max(Control.w, 1),
                               std::max(Control.h, 1)};
    const SDL_Rect ParentClip = ToSdl(Place.Clip);
    SDL_Rect Visible{}, Clip{};
    // Nothing of the control seen (on a display, within its parents):
    // nothing to draw.
    if (!SDL_IntersectRect(&ControlClip, &ParentClip, &Visible) ||
        !SDL_IntersectRect(&Visible, &Seen.Rect, &Clip))
        return;
    SDL_RenderSetClipRect(FRenderer, &Clip);
    if (FDirect) {
        const SDL_Rect& Part = Seen.Rect;
        // Right and bottom edges are summed in 64 bits, so x + w cannot overflow near INT_MAX.
        const bool FillsSeen = Dst.x <= Part.x && Dst.y <= Part.y &&
                               int64_t{Dst.x} + Dst.w >= int64_t{Part.x} + Part.w &&
                               int64_t{Dst.y} + Dst.h >= int64_t{Part.y} + Part.h &&
                               SDL_RectEquals(&Clip, &Part);
        // Only when this is the sole surface and it covers the whole seen output is the base laid
        // by clearing the output; otherwise the window fills just Dst.
        if (Alone && FillsSeen && Seen.Whole) {
            SetDrawColor(FRenderer, FBase);
            SDL_RenderClear(FRenderer);
        } else {
            FWindow->FillOutput(Dst, FBase);
        }
        // The recorded draws are replayed at the surface's origin in the window.
        DrawDirect(FDone, Dst.x, Dst.y);
    } else {
        // The texture is copied whole into Dst, trimmed by the clip set above.
        SDL_RenderCopy(FRenderer, FTarget, nullptr, &Dst);
    }
}

// --- Picture sheets --------------------------------------------------------

TDeviceResult TRenderDevice::MakeSheet(const std::vector<TSheetPicture>& Pictures,
                                       std::shared_ptr<TPictureSheet>& Sheet,
                                       std::vector<TDeviceRect>& Places,
                                       std::vector<TDeviceRect>& Turned) {
    // The outputs are reset first, so a failure leaves no partial sheet or places.
    Sheet.reset();
    Places.clear();
    Turned.clear();
    if (FaultActive(TFault::PictureSurface)) return Fail(TDeviceStep::Surface, true);

    // A row of the sheet is at most as wide as a texture may be, and 2048.
    SDL_RendererInfo Info{};
    SDL_GetRendererInfo(FRenderer, &Info);
    // A renderer with no reported width limit gets 2048; a limit of 16384 becomes 2048, one of
    // 1024 stays.
    int Limit = Info.max_texture_width > 0 ? Info.max_texture_width : 2048;
    Limit = std::min(Limit, 2048);
    // INT_MAX leaves only the row width bounded.
    SDL_Surface* Pixels = MakeSheetPixels(Pictures, Limit, INT_MAX, Places, Turned);
    if (!Pixels) return Fail(TDeviceStep::Surface, false);
    const int SheetW = Pixels->w, SheetH = Pixels->h;

    SDL_Texture* Texture =
        SDL_CreateTexture(FRenderer, kPixelFormat, SDL_TEXTUREACCESS_STATIC, SheetW, SheetH);
    if (!Texture || SDL_UpdateTexture(Texture, nullptr, Pixels->pixels, Pixels->pitch) != 0) {
        // The reason is taken before the texture and pixels are freed, so it names the failed
        // create or update.
        TDeviceResult Failed = Fail(TDeviceStep::Surface, false);
        if (Texture) SDL_DestroyTexture(Texture);
        SDL_FreeSurface(Pixels);
        return Failed;
    }
    SDL_FreeSurface(Pixels);
    // Sheets start opaque; every copy sets the blend mode it needs.
    SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_NONE);
    // A sheet holding any alpha picture is translucent, so its blended copies mark a frame as
    // reading the target.
    const bool Translucent = std::any_of(Pictures.begin(), Pictures.end(),
                                         [](const TSheetPicture& P) { return P.Alpha; });
    // The sheet registers with the window's shared renderer, which outlives this device while
    // other devices hold it.
    Sheet = std::make_shared<TSheet>(FWindow.get(), Texture, SheetW, SheetH, Translucent);
    return {};
}

} // namespace mapgame
