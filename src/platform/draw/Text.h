// Private to the platform: text drawn through SDL_ttf. One font at a time,
// the glyphs it renders kept twice: as pixels (so that a text's extent is
// known without a device) and on sheets of one device, so that drawing a
// text is one copy per glyph from sheets drawn in batches. Any drawing
// device keeps the glyphs' sheets through TGlyphSheets.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace mapgame {

class TPictureSheet;

// What a device offers the glyph cache: blank translucent sheets of its
// own and a way to put a glyph's pixels on one.
class TGlyphSheets {
public:
    // A sheet Side x Side pixels, fully transparent, drawn blended; nullptr
    // when the device cannot make one (closed, or past its size limit).
    virtual std::unique_ptr<TPictureSheet> MakeGlyphSheet(int Side) = 0;
    // Puts W x H pixels (0xAARRGGBB, row by row) at Where on Sheet, made by
    // MakeGlyphSheet of this device. False when that failed.
    virtual bool PutGlyph(TPictureSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) = 0;

protected:
    ~TGlyphSheets() = default;
};

// One glyph of a laid-out text: Src of Sheet drawn at (X, Y) from the
// text's top-left corner.
struct TPlacedGlyph {
    const TPictureSheet* Sheet = nullptr;
    SDL_Rect Src{};
    int X = 0, Y = 0;
};

// Where glyph G of a text laid out from (X, Y) lands on a surface of
// SurfaceW x SurfaceH pixels: Src (on its sheet) and Dst clipped to the
// surface, worked out in 64 bits (X and Y may be anywhere). False when none
// of it lands there.
bool ClipGlyph(const TPlacedGlyph& G, int X, int Y, int SurfaceW, int SurfaceH, SDL_Rect& Src,
               SDL_Rect& Dst);

class TTextRenderer {
public:
    TTextRenderer();
    ~TTextRenderer();
    TTextRenderer(const TTextRenderer&) = delete;
    TTextRenderer& operator=(const TTextRenderer&) = delete;

    // Opens the font (an empty FileName: the default font, 14 pixels
    // unless Size says otherwise) at Size pixels. False with the reason when
    // it cannot be read or is no font; the font before stays then.
    bool SetFont(const std::string& FileName, int Size, std::string& Reason);
    // Lays out UTF-8 Text from (0, 0): its extent, and with Device the
    // glyphs to draw, put on Device's sheets as needed (nothing is drawn
    // where they cannot be made). Opens the default font if none is open;
    // an empty extent when that fails. The extent is summed in 64 bits and
    // a width past INT_MAX pixels is given as INT_MAX; glyphs whose place
    // lies past INT_MAX pixels are not laid out.
    //
    // The glyph cache is bounded: glyphs' pixels and metrics take at most
    // kGlyphCacheBytes (the least recently used go first and are rendered
    // again when needed) and the sheets at most kSheetBytes (the sheets no
    // glyph of the text at hand lies on go first; glyphs that would need
    // more sheets than that in one text are not drawn), beside one glyph or
    // one sheet larger than these on its own.
    void Layout(const std::string& Text, TGlyphSheets* Device, std::vector<TPlacedGlyph>* Glyphs,
                int& Width, int& Height);
    // Frees the glyph sheets: their device is closing.
    void DropSheets();

    static constexpr std::size_t kGlyphCacheBytes = std::size_t{32} << 20;
    static constexpr std::size_t kSheetBytes = std::size_t{64} << 20;
    // What the cache holds now, in bytes: glyphs (pixels and metrics) and
    // sheets.
    std::size_t GlyphBytes() const { return FGlyphBytes; }
    std::size_t SheetBytes() const { return FSheetBytes; }

private:
    struct TGlyph {
        int Advance = 0;
        int OffX = 0, OffY = 0, W = 0, H = 0; // the lit pixels' box from the pen
        std::vector<uint32_t> Pixels;         // W x H, 0xAARRGGBB, white; empty once evicted
        int Page = -1;                        // its sheet; -1: not on one yet
        SDL_Rect Src{};
        uint64_t Used = 0; // the cache's clock when last asked for
    };
    struct TPage {
        std::unique_ptr<TPictureSheet> Sheet; // null: a free slot
        int Side = 0;
        int X = 0, Y = 0, RowHeight = 0;
        uint64_t Used = 0; // the last layout a glyph on it was drawn by
    };
    const TGlyph& Glyph(char32_t Code);
    // Renders Code's glyph into G: its metrics and pixels.
    void Render(char32_t Code, TGlyph& G);
    bool Place(char32_t Code, TGlyph& G, TGlyphSheets& Device);
    // Evicts the least recently used glyphs (never the one asked for last)
    // until the glyphs fit kGlyphCacheBytes again.
    void TrimGlyphs();
    void DropPage(std::size_t Index);
    void CloseFont();

    bool FStarted = false; // SDL_ttf started by this renderer
    TTF_Font* FFont = nullptr;
    std::vector<unsigned char> FFontBytes; // a font file's bytes, read by the font as needed
    int FHeight = 0;
    std::vector<TGlyph> FLatin;                   // U+0000 to U+00FF, by code
    std::unordered_map<char32_t, TGlyph> FOthers; // the rest
    std::vector<bool> FHaveLatin;
    std::vector<TPage> FPages;
    int FOpenPage = -1; // the page glyphs are being packed on
    TGlyphSheets* FPagesDevice = nullptr;
    std::vector<TPlacedGlyph> FScratch;
    std::size_t FGlyphBytes = 0, FSheetBytes = 0;
    uint64_t FClock = 0, FLayouts = 0;
};

} // namespace mapgame
