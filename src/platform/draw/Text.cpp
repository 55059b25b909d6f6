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
    for (TGlyph& G : FLatin)
        G = TGlyph{};
    FOthers.clear();
    FGlyphBytes = 0;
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
    FOpenPage = -1;
    FSheetBytes = 0;
    FPagesDevice = nullptr;
    for (TGlyph& G : FLatin)
        G.Page = -1;
    for (auto& Entry : FOthers)
        Entry.second.Page = -1;
}

namespace {

// What a glyph costs the cache: its pixels, its metrics and its place in
// the table.
std::size_t GlyphCost(std::size_t Pixels) {
    return 4 * Pixels + 96;
}

} // namespace

const TTextRenderer::TGlyph& TTextRenderer::Glyph(char32_t Code) {
    TGlyph* G = nullptr;
    if (Code < 256) {
        G = &FLatin[Code];
        G->Used = ++FClock;
        if (FHaveLatin[Code]) return *G;
        FHaveLatin[Code] = true;
    } else {
        auto [Where, Made] = FOthers.try_emplace(Code);
        G = &Where->second;
        G->Used = ++FClock;
        if (!Made) return *G;
    }
    Render(Code, *G);
    FGlyphBytes += GlyphCost(G->Pixels.size());
    TrimGlyphs();
    return *G;
}

void TTextRenderer::Render(char32_t Code, TGlyph& Into) {
    TGlyph* G = &Into;
    const uint64_t Used = G->Used;
    *G = TGlyph{};
    G->Used = Used;
    int MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, Advance = 0;
    if (TTF_GlyphMetrics32(FFont, static_cast<Uint32>(Code), &MinX, &MaxX, &MinY, &MaxY,
                           &Advance) != 0)
        return;
    G->Advance = Advance;
    SDL_Surface* Rendered =
        TTF_RenderGlyph32_Blended(FFont, static_cast<Uint32>(Code), SDL_Color{255, 255, 255, 255});
    SDL_Surface* Argb =
        Rendered ? SDL_ConvertSurfaceFormat(Rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (Rendered) SDL_FreeSurface(Rendered);
    if (!Argb) return;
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
}

void TTextRenderer::TrimGlyphs() {
    if (FGlyphBytes <= kGlyphCacheBytes) return;
    // Down to three quarters, so that trims come seldom: first the pixels
    // of the glyphs used longest ago (their metrics stay), then the others
    // outside U+0000 to U+00FF whole.
    const std::size_t Goal = kGlyphCacheBytes / 4 * 3;
    std::vector<std::pair<uint64_t, char32_t>> Order;
    Order.reserve(FOthers.size() + FLatin.size());
    for (char32_t C = 0; C < 256; ++C)
        if (FHaveLatin[C] && FLatin[C].Used != FClock) Order.emplace_back(FLatin[C].Used, C);
    for (const auto& [Code, G] : FOthers)
        if (G.Used != FClock) Order.emplace_back(G.Used, Code);
    std::sort(Order.begin(), Order.end());
    const auto Of = [&](char32_t C) -> TGlyph& { return C < 256 ? FLatin[C] : FOthers[C]; };
    for (const auto& Entry : Order) {
        if (FGlyphBytes <= Goal) return;
        TGlyph& G = Of(Entry.second);
        FGlyphBytes -= 4 * G.Pixels.size();
        std::vector<uint32_t>().swap(G.Pixels);
    }
    for (const auto& Entry : Order) {
        if (FGlyphBytes <= Goal) return;
        if (Entry.second < 256) continue;
        FGlyphBytes -= GlyphCost(0);
        FOthers.erase(Entry.second);
    }
}

void TTextRenderer::DropPage(std::size_t Index) {
    // The sheet carries out the draws still recorded from it as it goes.
    TPage& Page = FPages[Index];
    FSheetBytes -= 4 * static_cast<std::size_t>(Page.Side) * static_cast<std::size_t>(Page.Side);
    Page = TPage{};
    const int Gone = static_cast<int>(Index);
    if (FOpenPage == Gone) FOpenPage = -1;
    for (TGlyph& G : FLatin)
        if (G.Page == Gone) G.Page = -1;
    for (auto& Entry : FOthers)
        if (Entry.second.Page == Gone) Entry.second.Page = -1;
}

bool TTextRenderer::Place(char32_t Code, TGlyph& G, TGlyphSheets& Device) {
    if (FPagesDevice != &Device) {
        DropSheets();
        FPagesDevice = &Device;
    }
    // Shelf packing on the open page; a new page when it is full, as large
    // as a glyph needs (within the device's limit).
    TPage* Page = FOpenPage < 0 ? nullptr : &FPages[static_cast<std::size_t>(FOpenPage)];
    if (Page && Page->X + G.W > Page->Side) {
        Page->X = 0;
        Page->Y += Page->RowHeight;
        Page->RowHeight = 0;
    }
    if (!Page || Page->X + G.W > Page->Side || Page->Y + G.H > Page->Side) {
        const int Side = std::max({kPageSide, G.W, G.H});
        const std::size_t Bytes =
            4 * static_cast<std::size_t>(Side) * static_cast<std::size_t>(Side);
        // Within the budget: the pages no glyph of this text lies on go,
        // the oldest first.
        while (FSheetBytes + Bytes > kSheetBytes) {
            std::size_t Oldest = FPages.size();
            for (std::size_t I = 0; I < FPages.size(); ++I)
                if (FPages[I].Sheet && FPages[I].Used != FLayouts &&
                    (Oldest == FPages.size() || FPages[I].Used < FPages[Oldest].Used))
                    Oldest = I;
            if (Oldest == FPages.size()) break;
            DropPage(Oldest);
        }
        if (FSheetBytes > 0 && FSheetBytes + Bytes > kSheetBytes) return false;
        std::unique_ptr<TPictureSheet> Sheet = Device.MakeGlyphSheet(Side);
        if (!Sheet) return false;
        std::size_t Slot = 0;
        while (Slot < FPages.size() && FPages[Slot].Sheet)
            ++Slot;
        if (Slot == FPages.size()) FPages.emplace_back();
        FPages[Slot] = TPage{std::move(Sheet), Side};
        FSheetBytes += Bytes;
        FOpenPage = static_cast<int>(Slot);
        Page = &FPages[Slot];
    }
    // The pixels again when the cache let them go.
    if (G.Pixels.empty()) {
        const uint64_t Used = G.Used;
        Render(Code, G);
        G.Used = Used;
        FGlyphBytes += 4 * G.Pixels.size();
        if (G.Pixels.size() != static_cast<std::size_t>(G.W) * static_cast<std::size_t>(G.H))
            return false;
    }
    const SDL_Rect Where{Page->X, Page->Y, G.W, G.H};
    if (!Device.PutGlyph(*Page->Sheet, Where, G.Pixels.data())) return false;
    G.Page = FOpenPage;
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
    if (Device) ++FLayouts;
    // From a pen at 0: the glyphs' boxes, then moved right of the leftmost;
    // in 64 bits, as a long text passes 2^31 pixels.
    int64_t Pen = 0, Left = 0, Right = 0;
    int Bottom = FHeight;
    char32_t Previous = 0;
    FScratch.clear();
    for (std::size_t I = 0; I < Text.size();) {
        const char32_t Code = NextCode(Text, I);
        if (Previous)
            Pen += TTF_GetFontKerningSizeGlyphs32(FFont, static_cast<Uint32>(Previous),
                                                  static_cast<Uint32>(Code));
        Previous = Code;
        const TGlyph& Shape = Glyph(Code);
        const int Advance = Shape.Advance;
        if (Shape.W > 0) {
            const int64_t At = Pen + Shape.OffX;
            Left = std::min(Left, At);
            Right = std::max(Right, At + Shape.W);
            Bottom = std::max(Bottom, Shape.OffY + Shape.H);
            if (Device && At >= INT_MIN && At <= INT_MAX) {
                TGlyph& G = Code < 256 ? FLatin[Code] : FOthers[Code];
                if (G.Page >= 0 || Place(Code, G, *Device)) {
                    TPage& Page = FPages[static_cast<std::size_t>(G.Page)];
                    Page.Used = FLayouts;
                    FScratch.push_back(
                        TPlacedGlyph{Page.Sheet.get(), G.Src, static_cast<int>(At), G.OffY});
                }
            }
        }
        Pen += Advance;
    }
    Right = std::max(Right, Pen);
    Width = static_cast<int>(std::min<int64_t>(Right - Left, INT_MAX));
    Height = Bottom;
    if (Glyphs) {
        std::size_t Kept = 0;
        for (TPlacedGlyph& P : FScratch)
            if (int64_t{P.X} - Left <= INT_MAX) {
                P.X = static_cast<int>(int64_t{P.X} - Left);
                FScratch[Kept++] = P;
            }
        FScratch.resize(Kept);
        Glyphs->swap(FScratch);
    }
}

} // namespace mapgame
