// Text through SDL_ttf: the font, the glyph cache and its sheets.
#include "draw/Text.h"

#include "DrawDevice.h"
#include "draw/FileBytes.h"
#include "draw/SheetPixels.h"
#include "os/Os.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace mapgame {

// The built-in default font (DejaVu Sans), generated at build time.
extern const unsigned char kDefaultFont[];
extern const std::size_t kDefaultFontSize;

namespace {

constexpr int kDefaultSize = 14;
constexpr int kPageSide = 512;
constexpr char32_t kReplacement = 0xFFFD;

// The next code point of UTF-8 Text from I on; a byte that starts no valid
// sequence (a stray, overlong or surrogate one) reads as U+FFFD.
char32_t NextCode(const std::string& Text, std::size_t& I) {
    const auto Byte = [&](std::size_t K) { return static_cast<unsigned char>(Text[K]); };
    const unsigned char Lead = Byte(I++);
    if (Lead < 0x80) return Lead;
    int More = 0;
    char32_t Code = 0, Least = 0;
    if ((Lead & 0xE0) == 0xC0) {
        More = 1, Code = Lead & 0x1F, Least = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
        More = 2, Code = Lead & 0x0F, Least = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
        More = 3, Code = Lead & 0x07, Least = 0x10000;
    } else {
        return kReplacement;
    }
    for (int K = 0; K < More; ++K) {
        if (I >= Text.size() || (Byte(I) & 0xC0) != 0x80) return kReplacement;
        Code = (Code << 6) | (Byte(I++) & 0x3F);
    }
    if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return kReplacement;
    return Code;
}

} // namespace

TTextRenderer::TTextRenderer() : FLatin(256), FHaveLatin(256, false) {}

TTextRenderer::~TTextRenderer() {
    DropSheets();
    CloseFont();
    if (FStarted) TTF_Quit();
}

void TTextRenderer::CloseFont() {
    if (FFont) TTF_CloseFont(FFont);
    FFont = nullptr;
    FFontBytes.clear();
    std::fill(FHaveLatin.begin(), FHaveLatin.end(), false);
    FOthers.clear();
}

bool TTextRenderer::SetFont(const std::string& FileName, int Size, std::string& Reason) {
    if (!FStarted) {
        if (TTF_Init() != 0) {
            Reason = SDL_GetError();
            return false;
        }
        FStarted = true;
    }
    std::vector<unsigned char> Bytes;
    const unsigned char* Data = nullptr;
    std::size_t Length = 0;
    if (!FileName.empty()) {
        if (!ReadFileBytes(FileName, Bytes, Reason)) return false;
        Data = Bytes.data();
        Length = Bytes.size();
    } else {
        std::string Ignored;
        if (const char* System = os::SystemDefaultFont();
            System && ReadFileBytes(System, Bytes, Ignored)) {
            Data = Bytes.data();
            Length = Bytes.size();
        }
        if (!Data) {
            Data = kDefaultFont;
            Length = kDefaultFontSize;
        }
    }
    if (Length == 0) {
        Reason = "The file is empty";
        return false;
    }
    if (Length > static_cast<std::size_t>(INT_MAX)) {
        Reason = "The file is too large";
        return false;
    }
    SDL_ClearError();
    SDL_RWops* Stream = SDL_RWFromConstMem(Data, static_cast<int>(Length));
    TTF_Font* Font = Stream ? TTF_OpenFontRW(Stream, 1, Size) : nullptr;
    if (!Font) {
        Reason = *SDL_GetError() ? SDL_GetError() : "Not a font";
        return false;
    }
    // The glyphs of the font before go with their sheets (draws recorded
    // from them are carried out first).
    DropSheets();
    CloseFont();
    FFont = Font;
    FFontBytes = std::move(Bytes); // the vector's buffer moves, and the font keeps reading it
    FHeight = TTF_FontHeight(Font);
    return true;
}

bool ClipGlyph(const TPlacedGlyph& G, int X, int Y, int SurfaceW, int SurfaceH, SDL_Rect& Src,
               SDL_Rect& Dst) {
    // A glyph lies within its page: only its place is cut.
    return ClipCopy(
        TCopyPlace{G.Src.x, G.Src.y, G.Src.w, G.Src.h, int64_t{X} + G.X, int64_t{Y} + G.Y}, INT_MAX,
        INT_MAX, SDL_Rect{0, 0, SurfaceW, SurfaceH}, Src, Dst);
}

void TTextRenderer::DropSheets() {
    // Sheets first: each carries out the draws still recorded from it.
    FPages.clear();
    FPagesDevice = nullptr;
    for (TGlyph& G : FLatin)
        G.Page = -1;
    for (auto& Entry : FOthers)
        Entry.second.Page = -1;
}

const TTextRenderer::TGlyph& TTextRenderer::Glyph(char32_t Code) {
    TGlyph* G = nullptr;
    if (Code < 256) {
        G = &FLatin[Code];
        if (FHaveLatin[Code]) return *G;
        FHaveLatin[Code] = true;
    } else {
        auto [Where, Made] = FOthers.try_emplace(Code);
        G = &Where->second;
        if (!Made) return *G;
    }
    *G = TGlyph{};
    int MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, Advance = 0;
    if (TTF_GlyphMetrics32(FFont, static_cast<Uint32>(Code), &MinX, &MaxX, &MinY, &MaxY,
                           &Advance) != 0)
        return *G;
    G->Advance = Advance;
    SDL_Surface* Rendered =
        TTF_RenderGlyph32_Blended(FFont, static_cast<Uint32>(Code), SDL_Color{255, 255, 255, 255});
    SDL_Surface* Argb =
        Rendered ? SDL_ConvertSurfaceFormat(Rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (Rendered) SDL_FreeSurface(Rendered);
    if (!Argb) return *G;
    // The box of the lit pixels; the pen stands where SDL_ttf began the
    // glyph: right of a negative left bearing.
    const auto At = [&](int X, int Y) {
        return static_cast<const uint32_t*>(
            Argb->pixels)[static_cast<std::size_t>(Y) * (Argb->pitch / 4) +
                          static_cast<std::size_t>(X)];
    };
    int L = Argb->w, T = Argb->h, R = 0, B = 0;
    for (int Y = 0; Y < Argb->h; ++Y)
        for (int X = 0; X < Argb->w; ++X)
            if ((At(X, Y) >> 24) != 0) {
                L = std::min(L, X);
                T = std::min(T, Y);
                R = std::max(R, X + 1);
                B = std::max(B, Y + 1);
            }
    if (L < R) {
        const int Start = MinX < 0 ? -MinX : 0;
        G->OffX = L - Start;
        G->OffY = T;
        G->W = R - L;
        G->H = B - T;
        G->Pixels.resize(static_cast<std::size_t>(G->W) * static_cast<std::size_t>(G->H));
        for (int Y = 0; Y < G->H; ++Y)
            for (int X = 0; X < G->W; ++X)
                G->Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(G->W) +
                          static_cast<std::size_t>(X)] = At(L + X, T + Y);
    }
    SDL_FreeSurface(Argb);
    return *G;
}

bool TTextRenderer::Place(TGlyph& G, TGlyphSheets& Device) {
    if (FPagesDevice != &Device) {
        DropSheets();
        FPagesDevice = &Device;
    }
    // Shelf packing on the last page; a new page when it is full, as large
    // as a glyph needs (within the device's limit).
    TPage* Page = FPages.empty() ? nullptr : &FPages.back();
    if (Page && Page->X + G.W > Page->Side) {
        Page->X = 0;
        Page->Y += Page->RowHeight;
        Page->RowHeight = 0;
    }
    if (!Page || Page->X + G.W > Page->Side || Page->Y + G.H > Page->Side) {
        const int Side = std::max({kPageSide, G.W, G.H});
        std::unique_ptr<TPictureSheet> Sheet = Device.MakeGlyphSheet(Side);
        if (!Sheet) return false;
        FPages.push_back(TPage{std::move(Sheet), Side});
        Page = &FPages.back();
    }
    const SDL_Rect Where{Page->X, Page->Y, G.W, G.H};
    if (!Device.PutGlyph(*Page->Sheet, Where, G.Pixels.data())) return false;
    G.Page = static_cast<int>(FPages.size()) - 1;
    G.Src = Where;
    Page->X += G.W;
    Page->RowHeight = std::max(Page->RowHeight, G.H);
    return true;
}

void TTextRenderer::Layout(const std::string& Text, TGlyphSheets* Device,
                           std::vector<TPlacedGlyph>* Glyphs, int& Width, int& Height) {
    Width = Height = 0;
    if (Glyphs) Glyphs->clear();
    if (Text.empty()) return;
    std::string Ignored;
    if (!FFont && !SetFont("", kDefaultSize, Ignored)) return;
    if (Device && FPagesDevice != Device) {
        DropSheets();
        FPagesDevice = Device;
    }
    // From a pen at 0: the glyphs' boxes, then moved right of the leftmost.
    int Pen = 0, Left = 0, Right = 0, Bottom = FHeight;
    char32_t Previous = 0;
    FScratch.clear();
    for (std::size_t I = 0; I < Text.size();) {
        const char32_t Code = NextCode(Text, I);
        if (Previous)
            Pen += TTF_GetFontKerningSizeGlyphs32(FFont, static_cast<Uint32>(Previous),
                                                  static_cast<Uint32>(Code));
        Previous = Code;
        const TGlyph& Shape = Glyph(Code);
        if (Shape.W > 0) {
            Left = std::min(Left, Pen + Shape.OffX);
            Right = std::max(Right, Pen + Shape.OffX + Shape.W);
            Bottom = std::max(Bottom, Shape.OffY + Shape.H);
            if (Device) {
                TGlyph& G = Code < 256 ? FLatin[Code] : FOthers[Code];
                if (G.Page >= 0 || Place(G, *Device))
                    FScratch.push_back(
                        TPlacedGlyph{FPages[static_cast<std::size_t>(G.Page)].Sheet.get(), G.Src,
                                     Pen + G.OffX, G.OffY});
            }
        }
        Pen += Shape.Advance;
    }
    Right = std::max(Right, Pen);
    Width = Right - Left;
    Height = Bottom;
    if (Glyphs) {
        for (TPlacedGlyph& P : FScratch)
            P.X -= Left;
        Glyphs->swap(FScratch);
    }
}

} // namespace mapgame
