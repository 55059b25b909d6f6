// The renderer driver: the window's renderer, texture sheets, drawing
// surfaces drawn straight into the output or kept on target textures, and
// the output put whole and presented.
#include "draw/renderer/RendererDriver.h"

#include "draw/WindowFrame.h"
#include "os/Os.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace mapgame {

namespace {

// Sheets, target textures and read-back all use this four-byte format, which is why PutPixels and
// Read pass a pitch of width times 4.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

// The low byte of Color is red, the next green, the next blue, and alpha is always opaque:
// 0x0000FF draws pure red.
void SetDrawColor(SDL_Renderer* R, TColor Color) {
    SDL_SetRenderDrawColor(R, Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF, 0xFF);
}

// Each flag bit maps on its own, so a value with both bits set mirrors both ways.
SDL_RendererFlip FlipOf(uint8_t Flip) {
    return static_cast<SDL_RendererFlip>(((Flip & kFlipHorizontal) ? SDL_FLIP_HORIZONTAL : 0) |
                                         ((Flip & kFlipVertical) ? SDL_FLIP_VERTICAL : 0));
}

// Sets Texture's blend mode for a copy, blended or not.
void SetBlend(SDL_Texture* Texture, bool Blend) {
    SDL_BlendMode Mode = Blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE, Current;
    // The mode is only set when it differs from the current one; if the current mode cannot be
    // read, nothing is set.
    if (SDL_GetTextureBlendMode(Texture, &Current) == 0 && Current != Mode)
        SDL_SetTextureBlendMode(Texture, Mode);
}

// The cast is unchecked, so every sheet in an op must be a TTextureSheet, which is what MakeSheet
// makes.
SDL_Texture* TextureOf(const TDrawOp& Op) {
    return static_cast<const TTextureSheet*>(Op.Sheet)->Texture();
}

// The corners of Op's quad moved by (DX, DY), into Quad[0..3].
void MakeQuad(const TDrawOp& Op, int DX, int DY, SDL_Vertex* Quad) {
    // Texture coordinates are the source rect divided by the sheet's size: on a 256-wide sheet,
    // Src.x 64 and Src.w 32 give U 0.25 and 0.375.
    const float SW = static_cast<float>(Op.Sheet->Width()),
                SH = static_cast<float>(Op.Sheet->Height());
    const float X0 = static_cast<float>(Op.Dst.x + DX), Y0 = static_cast<float>(Op.Dst.y + DY);
    const float X1 = X0 + static_cast<float>(Op.Dst.w), Y1 = Y0 + static_cast<float>(Op.Dst.h);
    const float U[2] = {static_cast<float>(Op.Src.x) / SW,
                        static_cast<float>(Op.Src.x + Op.Src.w) / SW};
    const float V[2] = {static_cast<float>(Op.Src.y) / SH,
                        static_cast<float>(Op.Src.y + Op.Src.h) / SH};
    // The tint reads Color in the same byte order as SetDrawColor; the vertex colour then
    // multiplies the texture's pixels.
    const SDL_Color Tint{static_cast<Uint8>(Op.Color & 0xFF),
                         static_cast<Uint8>((Op.Color >> 8) & 0xFF),
                         static_cast<Uint8>((Op.Color >> 16) & 0xFF), 255};
    // A mirrored copy maps each corner of the quad to the opposite edge of
    // the source.
    const int H = (Op.Flip & kFlipHorizontal) ? 1 : 0, Vt = (Op.Flip & kFlipVertical) ? 1 : 0;
    // Corners run top-left, top-right, bottom-right, bottom-left, so the indices 0,1,2 and 0,2,3
    // make the quad's two triangles.
    Quad[0] = SDL_Vertex{{X0, Y0}, Tint, {U[H], V[Vt]}};
    Quad[1] = SDL_Vertex{{X1, Y0}, Tint, {U[1 - H], V[Vt]}};
    Quad[2] = SDL_Vertex{{X1, Y1}, Tint, {U[1 - H], V[1 - Vt]}};
    Quad[3] = SDL_Vertex{{X0, Y1}, Tint, {U[H], V[1 - Vt]}};
}

// A mirrored copy one pixel wide or high, which SDL's software renderer
// samples wrongly as a quad.
bool Thin(const TDrawOp& Op) {
    // Only untinted copies qualify: a tinted one is drawn as a quad in any case.
    return Op.Flip != 0 && Op.Color == kUntinted && (Op.Src.w == 1 || Op.Src.h == 1);
}

// Orders by y, then x, w and h, so that sorted rects can be found with binary_search; only a rect
// equal in all four fields is found.
bool RectLess(const SDL_Rect& A, const SDL_Rect& B) {
    if (A.y != B.y) return A.y < B.y;
    if (A.x != B.x) return A.x < B.x;
    if (A.w != B.w) return A.w < B.w;
    return A.h < B.h;
}

} // namespace

std::unique_ptr<TDriver> MakeRendererDriver(SDL_Window* Window) {
    return std::make_unique<TRendererDriver>(Window);
}

// --- Sheets ----------------------------------------------------------------

TTextureSheet::~TTextureSheet() {
    // FTexture is nullptr after DropImage, so a texture the renderer already took with it is not
    // destroyed a second time.
    Leave();
    if (FTexture) SDL_DestroyTexture(FTexture);
}

// Without renderer info, or with a zero limit, that side is treated as unlimited.
TImageLimit TRendererDriver::MaxImage() const {
    TImageLimit Max{INT_MAX, INT_MAX};
    if (FHaveInfo && FInfo.max_texture_width > 0) Max.W = FInfo.max_texture_width;
    if (FHaveInfo && FInfo.max_texture_height > 0) Max.H = FInfo.max_texture_height;
    return Max;
}

std::unique_ptr<TSheet> TRendererDriver::MakeSheet(TWindowFrame& Owner, int Width, int Height,
                                                   SDL_Surface* Pixels, bool Translucent,
                                                   bool Holes) {
    // Pictures are copied as they are unless blended; glyphs blended.
    const bool Blank = Pixels == nullptr;
    // Pixels is consumed: it is freed whether the texture is made, filled or neither.
    SDL_Texture* Texture =
        SDL_CreateTexture(FRenderer, kPixelFormat, SDL_TEXTUREACCESS_STATIC, Width, Height);
    const bool Put = Texture && (!Pixels || SDL_UpdateTexture(Texture, nullptr, Pixels->pixels,
                                                              Pixels->pitch) == 0);
    if (Pixels) SDL_FreeSurface(Pixels);
    // A texture that was made but could not take the pixels is destroyed, so a failure leaks
    // nothing.
    if (!Put) {
        if (Texture) SDL_DestroyTexture(Texture);
        return nullptr;
    }
    // Sheets made from pixels are opaque copies by default; blank ones blend. RunOps and
    // DrawDirect still set each copy's mode from its op.
    SDL_SetTextureBlendMode(Texture, Blank ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    return std::make_unique<TTextureSheet>(Owner, Texture, Width, Height, Translucent, Holes);
}

bool TRendererDriver::PutPixels(TSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) {
    SDL_Texture* Texture = static_cast<TTextureSheet&>(Sheet).Texture();
    // Pixels must be rows packed without padding: a rect 10 wide takes a pitch of 40 bytes. An
    // orphaned sheet returns false.
    return Texture && SDL_UpdateTexture(Texture, &Where, Pixels, Where.w * 4) == 0;
}

// --- The start -------------------------------------------------------------

TRendererDriver::~TRendererDriver() {
    if (FRenderer) SDL_DestroyRenderer(FRenderer);
}

bool TRendererDriver::OpenScreen() {
    // Target-texture support is asked of the accelerated renderer; when that cannot be made, the
    // software one is tried.
    FRenderer =
        SDL_CreateRenderer(FWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!FRenderer) FRenderer = SDL_CreateRenderer(FWindow, -1, SDL_RENDERER_SOFTWARE);
    // A new renderer draws to the window's output, so the cached target is reset to match it.
    FCurrentTarget = nullptr;
    if (!FRenderer) return false;
    FHaveInfo = SDL_GetRendererInfo(FRenderer, &FInfo) == 0;
    if (!FHaveInfo) return true; // the next step fails
    FSoftware = (FInfo.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Elsewhere the core's pacer sleeps to the display's rate; where the
    // system paces frames the swap interval would retime them.
    const std::string Name = FInfo.name ? FInfo.name : "";
    // Pacing counts as the driver's only when an OpenGL renderer accepts vsync and reports a
    // positive swap interval; otherwise vsync is turned off. Where the system paces frames, vsync
    // is left as SDL made it.
    FDriverWaits = false;
    if (!os::PacesFrames()) {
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
    FFinishGL = Name.rfind("opengl", 0) == 0 ? SDL_GL_GetProcAddress("glFlush") : nullptr;
    // DrawDirect resizes these buffers up to one batch, so reserving the full batch here spares it
    // any reallocation.
    FVertices.reserve(BatchQuads * 4);
    FIndices.reserve(BatchQuads * 6);
    return true;
}

bool TRendererDriver::DrawsOffscreen() {
    return FHaveInfo && (FInfo.flags & SDL_RENDERER_TARGETTEXTURE);
}

bool TRendererDriver::OutputSize(int& W, int& H) {
    // The size of the render target in use, which must be the output.
    return SetTarget(nullptr) && SDL_GetRendererOutputSize(FRenderer, &W, &H) == 0;
}

bool TRendererDriver::ClipsTo(const SDL_Rect& Rect) {
    // A failure to switch to the output is ignored; the clip is then set on whatever target is
    // current.
    SetTarget(nullptr);
    return SDL_RenderSetClipRect(FRenderer, &Rect) == 0;
}

// The cached target spares redundant switches, and FCurrentTarget changes only when SDL accepts
// the switch.
bool TRendererDriver::SetTarget(SDL_Texture* Texture) {
    if (!FRenderer) return false;
    if (Texture == FCurrentTarget) return true;
    if (SDL_SetRenderTarget(FRenderer, Texture) != 0) return false;
    FCurrentTarget = Texture;
    return true;
}

// --- Drawing ---------------------------------------------------------------

void TRendererDriver::RunOps(const std::vector<TDrawOp>& Ops) {
    // Blending is turned off so that fills overwrite pixels; their colour is opaque in any case.
    SDL_SetRenderDrawBlendMode(FRenderer, SDL_BLENDMODE_NONE);
    for (const TDrawOp& Op : Ops) {
        if (!Op.Sheet) {
            SetDrawColor(FRenderer, Op.Color);
            SDL_RenderFillRect(FRenderer, &Op.Dst);
            continue;
        }
        SDL_Texture* Texture = TextureOf(Op);
        if (!Texture) continue;
        SetBlend(Texture, Op.Blend);
        // A failed copy is not reported.
        if (Op.Color == kUntinted) {
            // A tinted copy drawn as geometry may leave its tint on the
            // texture (SDL's software renderer does).
            SDL_SetTextureColorMod(Texture, 0xFF, 0xFF, 0xFF);
            // Untinted copies go through RenderCopy, mirrored ones through RenderCopyEx. Tinted
            // ones are drawn as geometry so the vertex colour carries the tint.
            if (Op.Flip == 0)
                SDL_RenderCopy(FRenderer, Texture, &Op.Src, &Op.Dst);
            else
                SDL_RenderCopyEx(FRenderer, Texture, &Op.Src, &Op.Dst, 0.0, nullptr,
                                 FlipOf(Op.Flip));
        } else {
            SDL_Vertex Quad[4];
            MakeQuad(Op, 0, 0, Quad);
            static const int Corners[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(FRenderer, Texture, Quad, 4, Corners, 6);
        }
    }
}

void TRendererDriver::DrawDirect(const std::vector<TDrawOp>& Ops, int W, int H, int DX, int DY) {
    std::size_t I = 0;
    while (I < Ops.size()) {
        const TDrawOp& First = Ops[I];
        // Only a whole fill at index 0 is skipped; any later whole fill is drawn like any other
        // fill.
        if (I == 0 && WholeFill(First, W, H)) {
            ++I; // already the base colour
            continue;
        }
        if (!First.Sheet) {
            // Fills are shifted by (DX, DY) like copies. With no sheet, they also end any batch.
            FillOutput(SDL_Rect{First.Dst.x + DX, First.Dst.y + DY, First.Dst.w, First.Dst.h},
                       First.Color);
            ++I;
            continue;
        }
        // One batch: the following copies from the same sheet, blended alike.
        const TSheet* Sheet = First.Sheet;
        SDL_Texture* Texture = TextureOf(First);
        if (!Texture) {
            ++I;
            continue;
        }
        SetBlend(Texture, First.Blend);
        // On the software renderer, a thin mirrored copy is drawn alone with RenderCopyEx instead
        // of joining a batch.
        if (FSoftware && Thin(First)) {
            SDL_SetTextureColorMod(Texture, 0xFF, 0xFF, 0xFF); // see RunOps
            const SDL_Rect Dst{First.Dst.x + DX, First.Dst.y + DY, First.Dst.w, First.Dst.h};
            SDL_RenderCopyEx(FRenderer, Texture, &First.Src, &Dst, 0.0, nullptr,
                             FlipOf(First.Flip));
            ++I;
            continue;
        }
        std::size_t End = I;
        // A batch ends at a different sheet, a different blend, a thin copy on the software
        // renderer, or BatchQuads copies. With one blend, sheets A, A, B, A give batches of 2, 1
        // and 1.
        while (End < Ops.size() && End - I < BatchQuads && Ops[End].Sheet == Sheet &&
               Ops[End].Blend == First.Blend && !(FSoftware && Thin(Ops[End])))
            ++End;
        // Within the capacity reserved when the renderer was made.
        const std::size_t Quads = End - I;
        FVertices.resize(Quads * 4);
        FIndices.resize(Quads * 6);
        for (std::size_t Q = 0; Q < Quads; ++Q) {
            MakeQuad(Ops[I + Q], DX, DY, &FVertices[Q * 4]);
            const int Base = static_cast<int>(Q * 4);
            int* Corners = &FIndices[Q * 6];
            // Indices are offset by four per quad: the third quad (Q = 2) gets 8, 9, 10, 8, 10,
            // 11.
            for (int K : {0, 1, 2, 0, 2, 3})
                *Corners++ = Base + K;
        }
        I = End;
        SDL_RenderGeometry(FRenderer, Texture, FVertices.data(), static_cast<int>(FVertices.size()),
                           FIndices.data(), static_cast<int>(FIndices.size()));
    }
}

// Blending is off, so the rect is replaced by Color rather than mixed with it.
void TRendererDriver::FillOutput(const SDL_Rect& Rect, TColor Color) {
    SetDrawColor(FRenderer, Color);
    SDL_SetRenderDrawBlendMode(FRenderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(FRenderer, &Rect);
}

// --- Targets ---------------------------------------------------------------

std::unique_ptr<TTarget> TRendererDriver::MakeTarget(int W, int H, std::size_t Draws) {
    // The surface gets a texture only when a frame cannot be drawn straight
    // into the window, but it must be able to get one.
    const TImageLimit Max = MaxImage();
    // A target needs renderer info and must fit a texture, even though it starts out without one,
    // because a later frame may have to give it one.
    if (!FHaveInfo) {
        SDL_SetError("The renderer tells nothing of itself");
        return nullptr;
    }
    if (W > Max.W || H > Max.H) {
        SDL_SetError("Texture dimensions are limited to %dx%d", FInfo.max_texture_width,
                     FInfo.max_texture_height);
        return nullptr;
    }
    return std::make_unique<TTextureTarget>(*this, W, H, Draws);
}

TTextureTarget::TTextureTarget(TRendererDriver& Driver, int W, int H, std::size_t Draws)
    : FDriver(Driver), FW(W), FH(H) {
    // Each history holds one rect per draw, so reserving Draws avoids early reallocation.
    FHistory.reserve(Draws);
    FScratch.reserve(Draws);
}

TTextureTarget::~TTextureTarget() {
    DropTexture();
}

// The driver is told first, so it never keeps rendering into a texture that has been destroyed.
void TTextureTarget::DropTexture() {
    if (!FTexture) return;
    FDriver.TextureGone(FTexture);
    SDL_DestroyTexture(FTexture);
    FTexture = nullptr;
}

void TTextureTarget::AddToHistory(const std::vector<TDrawOp>& Ops, bool Replace) {
    if (Replace) {
        FHistory.clear();
        FHistoryLost = false;
    }
    // A leading whole fill adds no place: the base colour stands for it.
    const std::size_t First = !Ops.empty() && WholeFill(Ops.front(), FW, FH) ? 1 : 0;
    // Past MaxHistory (1,048,576 rects) the history is dropped and marked lost. It stays lost, so
    // the surface keeps a texture, until a call with Replace. For example, 1,048,000 held plus
    // 1,000 new rects goes over.
    if (FHistoryLost || FHistory.size() + (Ops.size() - First) > MaxHistory) {
        FHistory.clear();
        FHistoryLost = true;
        return;
    }
    for (std::size_t I = First; I < Ops.size(); ++I)
        FHistory.push_back(Ops[I].Dst);
}

bool TTextureTarget::FrameHidesHistory(const std::vector<TDrawOp>& Frame) {
    // A lost history is never known to be hidden. An empty one is always hidden.
    if (FHistoryLost) return false;
    // Most often the frame draws at the very places of the last one.
    if (FHistory.size() == Frame.size()) {
        bool Same = true;
        for (std::size_t I = 0; Same && I < Frame.size(); ++I)
            Same = !Frame[I].Blend && SDL_RectEquals(&Frame[I].Dst, &FHistory[I]);
        if (Same) return true;
    }
    FScratch.clear();
    // Only opaque draws hide anything, and a place counts as hidden only where a draw has exactly
    // the same rect, not where a larger draw covers it.
    for (const TDrawOp& Op : Frame)
        if (!Op.Blend) FScratch.push_back(Op.Dst);
    std::sort(FScratch.begin(), FScratch.end(), RectLess);
    for (const SDL_Rect& Place : FHistory)
        if (!std::binary_search(FScratch.begin(), FScratch.end(), Place, RectLess)) return false;
    return true;
}

bool TTextureTarget::MakeTexture(const std::vector<TDrawOp>& Done) {
    // A surface that already has a texture, or failed to get one, returns whether FTexture exists.
    if (!FDirect) return FTexture != nullptr;
    // FLost stays set until Run next finds the surface direct again.
    if (FLost) return false;
    SDL_Renderer* Renderer = FDriver.Renderer();
    SDL_Texture* T = SDL_CreateTexture(Renderer, kPixelFormat, SDL_TEXTUREACCESS_TARGET, FW, FH);
    if (!T) {
        FLost = true;
        return false;
    }
    SDL_SetTextureBlendMode(T, SDL_BLENDMODE_NONE);
    FTexture = T;
    // FDirect is cleared before the switch, so a failed switch leaves a texture that is flagged
    // lost.
    FDirect = false;
    if (!FDriver.SetTarget(FTexture)) {
        FLost = true;
        return false;
    }
    SetDrawColor(Renderer, FBase);
    // The contents are rebuilt in the new texture by replaying Done over the base colour.
    SDL_RenderClear(Renderer);
    FDriver.RunOps(Done);
    return true;
}

SDL_Rect TTextureTarget::Run(const std::vector<TDrawOp>& Ops, const std::vector<TDrawOp>& Done) {
    // Ops must not be empty: its front is read without a check.
    const bool Cleared = WholeFill(Ops.front(), FW, FH);
    if (Cleared || FrameHidesHistory(Ops)) {
        // The frame alone shows the surface's contents: no texture needed.
        if (Cleared) FBase = Ops.front().Color;
        DropTexture();
        FDirect = true;
        // Direct again, the surface is no longer lost: its contents can be redrawn from Done.
        FLost = false;
        AddToHistory(Ops, true);
    } else {
        // Done is replayed into a new texture first, then Ops are drawn over it.
        if (MakeTexture(Done) && FDriver.SetTarget(FTexture)) FDriver.RunOps(Ops);
        AddToHistory(Ops, false);
    }
    // The whole surface is reported as drawn.
    return SDL_Rect{0, 0, FW, FH};
}

void TTextureTarget::KeepContents(const std::vector<TDrawOp>& Done) {
    // Forces a texture while the surface is direct, so its contents persist without Done.
    if (FDirect) MakeTexture(Done);
}

bool TTextureTarget::Read(std::vector<uint32_t>& Pixels, const std::vector<TDrawOp>& Done) {
    if (!MakeTexture(Done) || !FDriver.SetTarget(FTexture)) return false;
    const SDL_Rect Whole{0, 0, FW, FH};
    // The buffer holds FW × FH pixels in kPixelFormat, with a pitch of FW × 4 bytes.
    Pixels.assign(static_cast<std::size_t>(FW) * static_cast<std::size_t>(FH), 0);
    return SDL_RenderReadPixels(FDriver.Renderer(), &Whole, kPixelFormat, Pixels.data(), FW * 4) ==
           0;
}

void TTextureTarget::Put(const std::vector<TDrawOp>& Done, const SDL_Rect& Landing,
                         bool FillsScreen) {
    SDL_Renderer* Renderer = FDriver.Renderer();
    if (!FDirect) {
        // The texture is stretched to fill Landing.
        SDL_RenderCopy(Renderer, FTexture, nullptr, &Landing);
        return;
    }
    // A clear fills the whole output, whatever the clip, and is used only when the surface fills
    // the screen; otherwise the fill stays within Landing and the clip.
    if (FillsScreen) {
        SetDrawColor(Renderer, FBase);
        SDL_RenderClear(Renderer);
    } else {
        FDriver.FillOutput(Landing, FBase);
    }
    // Direct draws are shifted to Landing's corner at their own size; Landing's width and height
    // are not used to scale them.
    FDriver.DrawDirect(Done, FW, FH, Landing.x, Landing.y);
}

// --- Presents --------------------------------------------------------------

bool TRendererDriver::BeginFrame(bool DriverWait) {
    if (!SetTarget(nullptr)) return false;
    // The swap interval is changed only when the wish differs from its current state.
    if (DriverWait != FVSyncOn) {
        SDL_RenderSetVSync(FRenderer, DriverWait ? 1 : 0);
        FVSyncOn = DriverWait;
    }
    // Show times a waiting present from here, so the time includes the frame's drawing.
    FFrameStart = std::chrono::steady_clock::now();
    return true;
}

void TRendererDriver::FillScreen(const SDL_Rect& Area, bool WholeOutput, TColor Color) {
    if (WholeOutput) {
        // The clip is cleared first, so the clip set for the previous frame cannot limit this
        // frame's draws.
        SDL_RenderSetClipRect(FRenderer, nullptr);
        SetDrawColor(FRenderer, Color);
        SDL_RenderClear(FRenderer); // the whole output, whatever the clip
    } else if (Area.w > 0 && Area.h > 0) {
        // Not a clear: that would fill every pixel of the window's back
        // buffer, gigabytes for a window far larger than its display.
        SDL_RenderSetClipRect(FRenderer, &Area);
        FillOutput(Area, Color);
    }
}

void TRendererDriver::PutRegion(TTarget& Target, const std::vector<TDrawOp>& Done,
                                const SDL_Rect& Landing, const SDL_Rect& Part, bool FillsScreen) {
    // The clip stays set after the put; FillScreen or ClipsTo sets the next one.
    SDL_RenderSetClipRect(FRenderer, &Part);
    static_cast<TTextureTarget&>(Target).Put(Done, Landing, FillsScreen);
}

void TRendererDriver::FinishBeforeWait() {
    SDL_RenderFlush(FRenderer);
    if (FFinishGL) os::CallGLFlush(FFinishGL);
}

void TRendererDriver::Show(const std::vector<SDL_Rect>&, bool DriverWait) {
    // Areas is ignored: a renderer's back buffer keeps nothing, so the whole output is presented.
    SDL_RenderPresent(FRenderer);
    if (!DriverWait) return;
    // Measured, not assumed: a driver whose waiting presents keep returning
    // at once does not wait, and the core's pacer takes over.
    const auto Took = std::chrono::steady_clock::now() - FFrameStart;
    // Only consecutive fast presents count: one that takes 2 ms or more resets the count to zero.
    FFastWaitingPresents = Took < std::chrono::milliseconds(2) ? FFastWaitingPresents + 1 : 0;
    // After 30 fast waiting presents in a row, the driver gives up its waits for good:
    // WaitsForRefresh then reports false.
    if (FFastWaitingPresents >= 30) {
        FDriverWaits = false;
        SDL_RenderSetVSync(FRenderer, 0);
        FVSyncOn = false;
    }
}

} // namespace mapgame
