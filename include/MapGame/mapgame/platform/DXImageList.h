// Pictures and the picture list: TPicture (a picture in memory), and
// TDXImageList, whose items are cut into patterns and drawn on a drawing
// control. Part of MapGame::Platform, which decodes and draws them.
#pragma once

#include "mapgame/controls/DXDraws.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

class TDXImageList;

// A picture held in memory: decoded from a picture file's bytes (BMP, PNG,
// JPEG, GIF, TGA and the other formats the picture decoder reads) or made
// from pixels. Every loader raises Exception on failure and keeps the
// picture held before.
//
// A picture is at most MaxSide pixels a side and MaxPixels pixels in all
// (256 MiB as 32-bit pixels), however it is loaded. A file's size is read
// from its header before it is decoded (PNG, GIF, JPEG, BMP, TGA, QOI,
// TIFF, WebP, PNM, PCX; other formats are measured once decoded), so a
// small file that states a huge size fails at once, and running out of
// memory while loading is reported as the loader's error like any other.
class TPicture {
public:
    // The longest side a picture may have, in pixels.
    static constexpr int32_t MaxSide = 32768;
    // The most pixels a picture may have in all (8192 x 8192).
    static constexpr int64_t MaxPixels = int64_t{1} << 26;

    // Decodes a picture file's bytes. Raises "Bitmap image is not valid
    // (reason)" when they are no picture or one beyond the size limit.
    void LoadFromMemory(const void* Data, std::size_t Size);
    // Reads and decodes a picture file. Raises "Cannot load picture
    // "FileName" (reason)": the system's reason when the file cannot be
    // read ("No such file or directory"; "Is a directory" for a folder),
    // "Is a device, not a file" or "Is a pipe, not a file" for names that
    // are no regular file (refused without reading them), "The file is too
    // large (more than 1 GiB)", the size limit's or the decoder's when it is
    // no picture.
    void LoadFromFile(const std::string& FileName);
    // Width x Height pixels as 0xAARRGGBB values, row by row. Raises
    // "Picture size WxH is not valid" for a size below 1 or beyond the
    // limit, "Picture pixels are missing" for a null pointer.
    void LoadFromPixels(int32_t Width, int32_t Height, const uint32_t* Pixels);
    // The width in pixels, 0 while empty.
    int32_t GetWidth() const { return FWidth; }
    // The height in pixels, 0 while empty.
    int32_t GetHeight() const { return FHeight; }
    // True until a picture has been loaded.
    bool Empty() const { return FPixels.empty(); }
    // The pixels as 0xAARRGGBB values, row by row (Width x Height of them).
    const std::vector<uint32_t>& GetPixels() const { return FPixels; }
    // True when the picture has an alpha channel with a pixel that is not
    // fully opaque: it is drawn blended by its alpha. Otherwise it is drawn
    // opaque, or keyed by its item's TransparentColor, whatever alpha the
    // pixels hold.
    bool HasAlpha() const { return FAlpha; }

private:
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<uint32_t> FPixels;
    bool FAlpha = false;
};

// One picture of a list and how it is cut into patterns. PatternWidth and
// PatternHeight 0 mean the picture's own size; SkipWidth and SkipHeight are
// the gaps between patterns in the picture.
class TPictureCollectionItem {
public:
    // An empty item of AOwner's list; made by TPictureCollection::Add.
    explicit TPictureCollectionItem(TDXImageList* AOwner) : FOwner(AOwner) {}

    // The item's name, kept for the program; the list does not look at it.
    std::string Name;
    // A pattern's width in pixels; 0 or below is the picture's width.
    int32_t PatternWidth = 0;
    // A pattern's height in pixels; 0 or below is the picture's height.
    int32_t PatternHeight = 0;
    // The gap in pixels between two patterns side by side; below 0 counts
    // as 0.
    int32_t SkipWidth = 0;
    // The gap in pixels between two rows of patterns; below 0 counts as 0.
    int32_t SkipHeight = 0;
    // Kept as stored data; where the surface lives is the drawing system's
    // choice.
    bool SystemMemory = false;
    // Whether pixels of TransparentColor are left out when the item is drawn
    // (a picture with alpha is blended by its alpha instead).
    bool Transparent = true;
    // The colour (0x00BBGGRR) left out when Transparent is set.
    TColor TransparentColor = clBlack;
    // The picture, owned by the item. A change reaches the item's surface
    // when the surfaces are next built (the drawing system's start or a
    // restore).
    TPicture Picture;

    // The number of patterns the picture holds.
    int32_t GetPatternCount() const;
    // Pattern Index's rectangle in the picture (empty when out of range).
    TRect GetPatternRect(int32_t Index) const;
    // Draws pattern Index onto Dest at (X, Y), unscaled and clipped;
    // nothing happens while the item has no surface (before the drawing
    // system's start) or when Dest is null. A failed copy is not reported.
    void Draw(TDirectDrawSurface* Dest, int32_t X, int32_t Y, int32_t PatternIndex);
    // The same, the pattern turned by Flips (see TPatternFlip).
    void Draw(TDirectDrawSurface* Dest, int32_t X, int32_t Y, int32_t PatternIndex,
              TPatternFlips Flips);

    // The item's surface once built, else nullptr.
    TDirectDrawSurface* GetPatternSurface() const { return FSurface.get(); }
    // The list the item belongs to (not owned).
    TDXImageList* GetOwner() const { return FOwner; }

private:
    friend class TDXImageList;
    TDXImageList* FOwner;
    std::unique_ptr<TDirectDrawSurface> FSurface;
};

// The items of a TDXImageList, in the order they were added; it owns
// them. References to items stay valid while the list lives.
class TPictureCollection {
public:
    // An empty collection of AOwner's list; made by the list itself.
    explicit TPictureCollection(TDXImageList* AOwner) : FOwner(AOwner) {}
    // Appends an empty item and returns it. Its surface is made when the
    // surfaces are next built (the drawing system's start or a restore, or
    // TDXImageList::SetDXDraw).
    TPictureCollectionItem& Add();
    // The number of items.
    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
    TPictureCollectionItem& GetItem(int32_t Index) const;
    // The same as GetItem(Index), raising as it does.
    TPictureCollectionItem& operator[](int32_t Index) const { return GetItem(Index); }

private:
    friend class TDXImageList;
    TDXImageList* FOwner;
    std::vector<std::unique_ptr<TPictureCollectionItem>> FItems;
};

// A list of pictures drawn on a TDXDraw. Once attached, it builds one
// surface per picture whenever that control's drawing system starts or
// restores its surfaces, and frees them when it stops. All pictures of a
// list share one sheet, so drawing many of them stays one batch.
class TDXImageList : public TComponent, private TDXDraw::TSurfaceClient {
public:
    // An empty list drawn on no control yet; AOwner (may be nullptr) owns and
    // frees it. Its destruction frees its surfaces and detaches it.
    explicit TDXImageList(TComponent* AOwner);
    ~TDXImageList() override;

    // The control the pictures are drawn on (not owned), or nullptr. Set back
    // to nullptr when that control is destroyed.
    TDXDraw* GetDXDraw() const { return FDXDraw; }
    // Frees the surfaces made on the previous control and detaches from it,
    // then attaches to Value (may be nullptr); when its drawing system runs,
    // builds the surfaces at once, raising EDirectDrawError "Surface cannot
    // be made" on failure.
    void SetDXDraw(TDXDraw* Value);
    // The pictures, owned by the list.
    TPictureCollection& Items() { return FItems; }

private:
    // Builds the picture surfaces; raises "Surface cannot be made".
    void BuildSurfaces() override;
    void FreeSurfaces() override;
    void DXDrawDestroyed() override;

    TDXDraw* FDXDraw = nullptr;
    TPictureCollection FItems;
};

} // namespace mapgame
