/*
 * Records draws onto an off-screen target texture and carries them out only when the surface is
 * presented or read, skipping a frame that repeats the last one exactly. Open makes the renderer
 * and decides whether the driver's vsync or the frame pacer times presents; MakeSurface then makes
 * the target and clips window output to the control. Fill and Copy append to FPending; Realize
 * replays that list into the target and keeps a copy in FDone for the repeat check. Present
 * realizes, waits, then copies the target centred into the window. MakeSheet packs pictures into
 * one static texture for Copy to draw from.
 */
#include "RenderDevice.h"

#include "Faults.h"
#include "NativeWindow.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace mapgame {

namespace {

// Used for the surface, the sheets and ReadSurface alike, so pixels read back as 0xAARRGGBB.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

void SetDrawColor(SDL_Renderer* R, TColor Color) {
    // TColor keeps red in the low byte, green next, then blue: 0x0000FF gives red 255. Alpha is
    // always opaque.
    SDL_SetRenderDrawColor(R, Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF, 0xFF);
}

} // namespace

// --- TFramePacer -----------------------------------------------------------

void TFramePacer::WaitForRefresh() {
    Clock::time_point Now = Clock::now();
    if (!FStarted) {
        FStarted = true;
        FPhase = Now;
    }
    auto Elapsed = Now - FPhase;
    // Duration division truncates, so the sleep ends on the first boundary after now. With a 16 ms
    // period and 40 ms elapsed: 40/16 = 2, plus 1 is 3, so it sleeps until 48 ms. The first call
    // sleeps a full period.
    auto Refreshes = Elapsed / FPeriod + 1;
    std::this_thread::sleep_until(FPhase + Refreshes * FPeriod);
}

// --- TSheet ----------------------------------------------------------------

TSheet::~TSheet() {
    // The device is told before the texture goes, so draws still recorded from this sheet run
    // while it exists.
    if (FDevice) FDevice->ForgetSheet(*this);
    if (FTexture) SDL_DestroyTexture(FTexture);
}

// --- TRenderDevice: start and stop -----------------------------------------

TRenderDevice::~TRenderDevice() {
    Close();
}

TDeviceResult TRenderDevice::Fail(TDeviceStep Step, bool Injected) {
    // Reason is SDL's last error, except when a test injected the failure.
    return TDeviceResult{Step, Injected ? "failure injected by a test" : SDL_GetError()};
}

TDeviceResult TRenderDevice::StartVideo() {
    // A repeated call succeeds without starting again, so the single StopVideo in Close balances
    // it.
    if (FVideoStarted) return {};
    bool Injected = FaultActive(TFault::VideoInit);
    if (Injected || !mapgame::StartVideo()) return Fail(TDeviceStep::Video, Injected);
    FVideoStarted = true;
    return {};
}

TDeviceResult TRenderDevice::Open(SDL_Window* Window) {
    bool Injected = FaultActive(TFault::CreateRenderer);
    if (!Injected) {
        FRenderer =
            SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!FRenderer) FRenderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    }
    // A new renderer draws to the window's output, so the cached target is reset to match.
    FCurrentTarget = nullptr;
    if (!FRenderer) return Fail(TDeviceStep::Renderer, Injected);

    SDL_RendererInfo Info{};
    Injected = FaultActive(TFault::TargetTextures);
    // The drawing surface is a target texture, so a renderer that cannot render to textures is
    // refused.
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
    std::string Name = Info.name ? Info.name : "";
    // rfind at position 0 is a prefix test. Vsync is kept only if the swap interval reads positive
    // afterwards.
    if (Name.rfind("opengl", 0) == 0 && SDL_RenderSetVSync(FRenderer, 1) == 0 &&
        SDL_GL_GetSwapInterval() > 0)
        FDriverWaits = true;
    else
        SDL_RenderSetVSync(FRenderer, 0);
    // FVSyncOn mirrors the renderer's present mode, so Present calls SDL_RenderSetVSync only on a
    // change.
    FVSyncOn = FDriverWaits;
    FFastWaitingPresents = 0;
    SDL_DisplayMode Mode{};
    int Display = SDL_GetWindowDisplayIndex(Window);
    FPacer.SetRate(
        Display >= 0 && SDL_GetCurrentDisplayMode(Display, &Mode) == 0 ? Mode.refresh_rate : 0);
    return {};
}

void TRenderDevice::Close() {
    // The surface's texture belongs to the renderer, so it is destroyed first.
    DropSurface();
    if (FRenderer) SDL_DestroyRenderer(FRenderer);
    FRenderer = nullptr;
    FCurrentTarget = nullptr;
    if (FVideoStarted) mapgame::StopVideo();
    FVideoStarted = false;
}

bool TRenderDevice::SetTarget(SDL_Texture* Texture) {
    // Skips the SDL call when nothing changes. This only holds while every target change passes
    // through here or resets the cache.
    if (Texture == FCurrentTarget) return true;
    if (SDL_SetRenderTarget(FRenderer, Texture) != 0) return false;
    FCurrentTarget = Texture;
    return true;
}

// --- The drawing surface ---------------------------------------------------

void TRenderDevice::DropSurface() {
    FPending.clear();
    FDone.clear();
    if (FTarget) {
        // Moving to the window's output first keeps the renderer and the cache from pointing at a
        // freed texture.
        if (FCurrentTarget == FTarget) SetTarget(nullptr);
        SDL_DestroyTexture(FTarget);
    }
    FTarget = nullptr;
    FSurfaceW = FSurfaceH = 0;
}

TDeviceResult TRenderDevice::MakeSurface(const SDL_Rect& Control, TColor Around) {
    DropSurface();
    // A zero or negative size becomes 1, so a 0 x 300 control gives a 1 x 300 surface.
    int W = std::max(Control.w, 1), H = std::max(Control.h, 1);

    // Output outside the control shows Around; output within it is clipped
    // to the control's visible part.
    SetTarget(nullptr);
    // The clip is removed so the clear covers the whole output.
    SDL_RenderSetClipRect(FRenderer, nullptr);
    SetDrawColor(FRenderer, Around);
    SDL_RenderClear(FRenderer);
    SDL_Rect Clip{Control.x, Control.y, W, H};
    bool Injected = FaultActive(TFault::ClipRect);
    if (Injected || SDL_RenderSetClipRect(FRenderer, &Clip) != 0)
        return Fail(TDeviceStep::Clipper, Injected);

    Injected = FaultActive(TFault::DrawingSurface);
    SDL_Texture* T = nullptr;
    if (!Injected) T = SDL_CreateTexture(FRenderer, kPixelFormat, SDL_TEXTUREACCESS_TARGET, W, H);
    if (!T) return Fail(TDeviceStep::Surface, Injected);
    // The surface replaces the window's pixels when presented, rather than blending over them.
    SDL_SetTextureBlendMode(T, SDL_BLENDMODE_NONE);
    FTarget = T;
    FSurfaceW = W;
    FSurfaceH = H;
    // Room for a frame of one draw per 16 x 16 pixels, so that recording a
    // frame allocates nothing during a paint.
    const std::size_t Draws =
        static_cast<std::size_t>(W / 16 + 2) * static_cast<std::size_t>(H / 16 + 2) + 1;
    FPending.reserve(std::min(Draws, MaxPending));
    FDone.reserve(std::min(Draws, MaxPending));
    // DropSurface emptied FDone, so this fill cannot pass for a repeat and runs at the first
    // Realize.
    Fill(clBlack);
    FScreenStale = true;
    return {};
}

void TRenderDevice::Fill(TColor Color) {
    if (!FTarget) return;
    TDrawOp Op;
    Op.Dst = SDL_Rect{0, 0, FSurfaceW, FSurfaceH};
    Op.Color = Color;
    // At the cap the recorded draws are carried out early. The frame is then split, and its next
    // part is compared against this one.
    if (FPending.size() >= MaxPending) Realize();
    FPending.push_back(Op);
}

void TRenderDevice::Copy(const TSheet& Source, const SDL_Rect& Src, const SDL_Rect& Dst,
                         bool Blend) {
    if (!FTarget) return;
    TDrawOp Op;
    // Only the address is kept; ForgetSheet makes sure the draw runs before the sheet goes.
    Op.Source = &Source;
    Op.Src = Src;
    Op.Dst = Dst;
    Op.Blend = Blend;
    if (FPending.size() >= MaxPending) Realize();
    FPending.push_back(Op);
}

void TRenderDevice::Realize() {
    if (FPending.empty()) return;
    // Sources compare by address and rectangles by value. A repeated frame leaves FChanged as it
    // was.
    if (FPending == FDone) {
        FPending.clear();
        return;
    }
    FChanged = true;
    if (SetTarget(FTarget)) {
        // With no blending, fills replace pixels, alpha included.
        SDL_SetRenderDrawBlendMode(FRenderer, SDL_BLENDMODE_NONE);
        for (const TDrawOp& Op : FPending) {
            if (!Op.Source) {
                SetDrawColor(FRenderer, Op.Color);
                SDL_RenderFillRect(FRenderer, &Op.Dst);
                continue;
            }
            SDL_Texture* Texture = Op.Source->Texture();
            SDL_BlendMode Mode = Op.Blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, Current;
            // A texture's blend mode persists between draws, so it is set only when it differs.
            if (SDL_GetTextureBlendMode(Texture, &Current) == 0 && Current != Mode)
                SDL_SetTextureBlendMode(Texture, Mode);
            SDL_RenderCopy(FRenderer, Texture, &Op.Src, &Op.Dst); // a failed copy is not reported
        }
    }
    // Copied, not swapped: both lists keep their room, so steady frames
    // allocate nothing.
    FDone.assign(FPending.begin(), FPending.end());
    FPending.clear();
}

void TRenderDevice::ForgetSheet(const TSheet& Sheet) {
    // The surface keeps what was drawn from the sheet.
    for (const TDrawOp& Op : FPending)
        if (Op.Source == &Sheet) {
            // One Realize runs every pending draw, so the first match is enough.
            Realize();
            break;
        }
    // FDone may still hold this sheet's address, so the next frame is always carried out.
    FDone.clear();
}

bool TRenderDevice::ReadSurface(std::vector<uint32_t>& Pixels) {
    if (!FTarget) return false;
    Realize();
    if (!SetTarget(FTarget)) return false;
    SDL_Rect Whole{0, 0, FSurfaceW, FSurfaceH};
    // Sized in size_t. The pitch passed below is W * 4 bytes for 32-bit pixels.
    Pixels.assign(static_cast<std::size_t>(FSurfaceW) * static_cast<std::size_t>(FSurfaceH), 0);
    return SDL_RenderReadPixels(FRenderer, &Whole, kPixelFormat, Pixels.data(), FSurfaceW * 4) == 0;
}

void TRenderDevice::Present(bool Wait, const SDL_Rect& Control, TColor Around) {
    if (!FTarget) return;
    Realize();
    // Presenting what the window already shows would show nothing new.
    bool Show = FChanged || FScreenStale;
    bool DriverWait = Wait && Show && FDriverWaits;
    // The pacer also waits when there is nothing to show, so a caller looping on Present still
    // runs at the display's rate.
    if (Wait && !DriverWait) FPacer.WaitForRefresh();
    if (!Show) return;
    // A present without Wait must not block in the driver, so vsync follows DriverWait.
    if (DriverWait != FVSyncOn) {
        SDL_RenderSetVSync(FRenderer, DriverWait ? 1 : 0);
        FVSyncOn = DriverWait;
    }
    if (!SetTarget(nullptr)) return;
    // Centred in the control; the surface has the control's size.
    SDL_Rect Dst{Control.x + (Control.w - FSurfaceW) / 2, Control.y + (Control.h - FSurfaceH) / 2,
                 FSurfaceW, FSurfaceH};
    int OutW = 0, OutH = 0;
    SDL_GetRendererOutputSize(FRenderer, &OutW, &OutH);
    // Control 800 x 600 at (0, 0) in an 800 x 600 output gives no border. At (100, 0), Dst.x is
    // 100, so the border is painted.
    if (Dst.x > 0 || Dst.y > 0 || Dst.x + Dst.w < OutW || Dst.y + Dst.h < OutH) {
        // Around a control that does not fill the window: its colour.
        SDL_RenderSetClipRect(FRenderer, nullptr);
        SetDrawColor(FRenderer, Around);
        SDL_RenderClear(FRenderer);
        SDL_Rect Clip{Control.x, Control.y, std::max(Control.w, 1), std::max(Control.h, 1)};
        SDL_RenderSetClipRect(FRenderer, &Clip);
    }
    auto Start = std::chrono::steady_clock::now();
    SDL_RenderCopy(FRenderer, FTarget, nullptr, &Dst);
    SDL_RenderPresent(FRenderer);
    FChanged = false;
    FScreenStale = false;
    if (DriverWait) {
        // Measured, not assumed: a driver whose waiting presents keep
        // returning at once does not wait, and the pacer takes over.
        auto Took = std::chrono::steady_clock::now() - Start;
        // Any slow present resets the count; 30 in a row under 2 ms mean the driver is not
        // waiting.
        FFastWaitingPresents = Took < std::chrono::milliseconds(2) ? FFastWaitingPresents + 1 : 0;
        if (FFastWaitingPresents >= 30) {
            FDriverWaits = false;
            // From here DriverWait stays false and the pacer times every present.
            SDL_RenderSetVSync(FRenderer, 0);
            FVSyncOn = false;
        }
    }
}

// --- Picture sheets --------------------------------------------------------

TDeviceResult TRenderDevice::MakeSheet(const std::vector<TSheetPicture>& Pictures,
                                       std::shared_ptr<TSheet>& Sheet,
                                       std::vector<SDL_Rect>& Places) {
    // Both outputs are cleared first, so on failure Sheet is empty and Places is empty or partly
    // filled.
    Sheet.reset();
    Places.clear();
    if (FaultActive(TFault::PictureSurface)) return Fail(TDeviceStep::Surface, true);

    // Shelf packing: pictures left to right, a new row past the width limit.
    SDL_RendererInfo Info{};
    SDL_GetRendererInfo(FRenderer, &Info);
    // The limit is at most 2048, even where the renderer allows more.
    int Limit = Info.max_texture_width > 0 ? Info.max_texture_width : 2048;
    Limit = std::min(Limit, 2048);
    // Starting at 1 keeps the surface at least 1 x 1 for an empty list.
    int X = 0, Y = 0, RowHeight = 0, SheetW = 1, SheetH = 1;
    for (const TSheetPicture& P : Pictures) {
        // The X > 0 test puts a picture wider than the limit alone at a row's start. With limit
        // 2048 and widths 1500 then 1000, the second goes to (0, height of the first).
        if (X > 0 && X + P.Width > Limit) {
            X = 0;
            Y += RowHeight;
            RowHeight = 0;
        }
        Places.push_back(SDL_Rect{X, Y, P.Width, P.Height});
        X += P.Width;
        RowHeight = std::max(RowHeight, P.Height);
        SheetW = std::max(SheetW, X);
        SheetH = std::max(SheetH, Y + RowHeight);
    }

    SDL_Surface* Pixels = SDL_CreateRGBSurfaceWithFormat(0, SheetW, SheetH, 32, kPixelFormat);
    if (!Pixels) return Fail(TDeviceStep::Surface, false);
    // Zero is alpha 0, so places no picture covers stay transparent.
    SDL_FillRect(Pixels, nullptr, 0);
    for (std::size_t I = 0; I < Pictures.size(); ++I) {
        const TSheetPicture& P = Pictures[I];
        // A skipped picture keeps its place in Places, left transparent.
        if (!P.Pixels || P.Width <= 0 || P.Height <= 0) continue;
        // Read as XRGB and converted: every pixel put on the sheet is fully
        // opaque, whatever alpha the file had. A colour key leaves the key
        // colour out, fully transparent on the cleared sheet.
        SDL_Surface* View =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(P.Pixels), P.Width, P.Height,
                                               32, P.Width * 4, SDL_PIXELFORMAT_RGB888);
        SDL_Surface* Picture = View ? SDL_ConvertSurfaceFormat(View, kPixelFormat, 0) : nullptr;
        if (View) SDL_FreeSurface(View);
        if (!Picture) {
            SDL_FreeSurface(Pixels);
            return Fail(TDeviceStep::Surface, false);
        }
        // The blit copies pixels rather than blending them.
        SDL_SetSurfaceBlendMode(Picture, SDL_BLENDMODE_NONE);
        // The key's low byte is red, as in SetDrawColor.
        if (P.Keyed)
            SDL_SetColorKey(Picture, SDL_TRUE,
                            SDL_MapRGB(Picture->format, P.Key & 0xFF, (P.Key >> 8) & 0xFF,
                                       (P.Key >> 16) & 0xFF));
        // Passed as a copy, since SDL_BlitSurface writes the clipped rectangle back into it.
        SDL_Rect Place = Places[I];
        int Blitted = SDL_BlitSurface(Picture, nullptr, Pixels, &Place);
        SDL_FreeSurface(Picture);
        if (Blitted != 0) {
            SDL_FreeSurface(Pixels);
            return Fail(TDeviceStep::Surface, false);
        }
    }

    SDL_Texture* Texture =
        SDL_CreateTexture(FRenderer, kPixelFormat, SDL_TEXTUREACCESS_STATIC, SheetW, SheetH);
    if (!Texture || SDL_UpdateTexture(Texture, nullptr, Pixels->pixels, Pixels->pitch) != 0) {
        // The reason is taken before the cleanup calls below can change SDL's error.
        TDeviceResult Failed = Fail(TDeviceStep::Surface, false);
        if (Texture) SDL_DestroyTexture(Texture);
        SDL_FreeSurface(Pixels);
        return Failed;
    }
    SDL_FreeSurface(Pixels);
    SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_NONE);
    // The sheet keeps this device so that its destructor can call ForgetSheet.
    Sheet = std::make_shared<TSheet>(this, Texture, SheetW, SheetH);
    return {};
}

} // namespace mapgame
