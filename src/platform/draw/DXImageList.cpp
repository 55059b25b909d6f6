/*
 * Holds pictures as 32-bit pixels, decoded from bytes or files or copied from memory, and splits
 * each collection item's picture into a grid of patterns. A TDXImageList attaches to a TDXDraw as
 * its client and, once that draw is initialized, builds every item's surface from one shared
 * sheet. It frees the surfaces when it detaches or is destroyed.
 */
#include <mapgame/controls/DXDraws.h>
#include <mapgame/platform/DXImageList.h>

#include "DXDrawAccess.h"
#include "draw/FileBytes.h"
#include "draw/ImageLoad.h"

#include <algorithm>
#include <new>

namespace mapgame {

// --- TPicture --------------------------------------------------------------

void TPicture::LoadFromMemory(const void* Data, std::size_t Size) {
    // Decoding goes into a local first, so on failure the exception leaves the picture's fields as
    // they were.
    TDecodedPicture Decoded;
    std::string Reason;
    if (!DecodePicture(Data, Size, Decoded, Reason))
        throw Exception(Format("Bitmap image is not valid (%s)", Reason.c_str()));
    FWidth = Decoded.Width;
    FHeight = Decoded.Height;
    FPixels = std::move(Decoded.Pixels);
    FAlpha = Decoded.Alpha;
}

void TPicture::LoadFromFile(const std::string& FileName) {
    std::vector<unsigned char> Bytes;
    std::string Reason;
    TDecodedPicture Decoded;
    // A failed read and a failed decode both fill Reason and give the same message, and neither
    // touches the picture.
    if (!ReadFileBytes(FileName, Bytes, Reason) ||
        !DecodePicture(Bytes.data(), Bytes.size(), Decoded, Reason))
        throw Exception(
            Format("Cannot load picture \"%s\" (%s)", FileName.c_str(), Reason.c_str()));
    FWidth = Decoded.Width;
    FHeight = Decoded.Height;
    FPixels = std::move(Decoded.Pixels);
    FAlpha = Decoded.Alpha;
}

void TPicture::LoadFromPixels(int32_t Width, int32_t Height, const uint32_t* Pixels) {
    if (!PictureSizeFits(Width, Height))
        throw Exception(Format("Picture size %dx%d is not valid", Width, Height));
    if (!Pixels) throw Exception("Picture pixels are missing");
    std::vector<uint32_t> Copy;
    try {
        // Width times Height is computed in size_t after PictureSizeFits has accepted the size; a
        // failed allocation becomes an Exception naming the size.
        Copy.assign(Pixels,
                    Pixels + static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    } catch (const std::bad_alloc&) {
        throw Exception(Format("Not enough memory for a picture of %dx%d pixels", Width, Height));
    }
    // The picture has alpha only if some pixel's top byte is not 0xFF; fully opaque pixels, or no
    // pixels at all, count as no alpha.
    FAlpha = std::any_of(Copy.begin(), Copy.end(), [](uint32_t P) { return (P >> 24) != 0xFF; });
    FWidth = Width;
    FHeight = Height;
    FPixels = std::move(Copy);
}

// --- TPictureCollectionItem ------------------------------------------------

namespace {
struct TPatternGrid {
    int32_t Width, Height, Columns, Rows;
};

TPatternGrid PatternGrid(const TPictureCollectionItem& Item) {
    // A pattern size of zero or less stands for the whole picture's width or height.
    int32_t PW = Item.PatternWidth > 0 ? Item.PatternWidth : Item.Picture.GetWidth();
    int32_t PH = Item.PatternHeight > 0 ? Item.PatternHeight : Item.Picture.GetHeight();
    if (PW <= 0 || PH <= 0) return {0, 0, 0, 0};
    // Patterns are laid out left to right, top to bottom, with the skip
    // between them; a picture the size of one pattern holds just one.
    int64_t SW = std::max(Item.SkipWidth, 0), SH = std::max(Item.SkipHeight, 0);
    // For a picture 100 wide with patterns 30 wide and a skip of 5, (100 + 5) / 35 gives 3
    // columns; with a pattern 100 wide it gives 105 / 105 = 1.
    int64_t Cols = (Item.Picture.GetWidth() + SW) / (PW + SW);
    int64_t Rows = (Item.Picture.GetHeight() + SH) / (PH + SH);
    return {PW, PH, static_cast<int32_t>(Cols), static_cast<int32_t>(Rows)};
}
} // namespace

int32_t TPictureCollectionItem::GetPatternCount() const {
    TPatternGrid G = PatternGrid(*this);
    return G.Columns * G.Rows;
}

TRect TPictureCollectionItem::GetPatternRect(int32_t Index) const {
    TPatternGrid G = PatternGrid(*this);
    // An index outside the grid gives an empty rect, which both Draw overloads skip by its width.
    if (Index < 0 || Index >= G.Columns * G.Rows) return {};
    // In 64 bits: a pattern's step can pass 2^31 - 1 even where the
    // pattern itself lies within the picture.
    int64_t SW = std::max(SkipWidth, 0), SH = std::max(SkipHeight, 0);
    // With 3 columns, pattern 30 by 20 and skips 5 and 4, index 4 is column 1 and row 1: Left 35,
    // Top 24.
    int64_t Left = (Index % G.Columns) * (G.Width + SW);
    int64_t Top = (Index / G.Columns) * (G.Height + SH);
    return {static_cast<int32_t>(Left), static_cast<int32_t>(Top),
            static_cast<int32_t>(Left + G.Width), static_cast<int32_t>(Top + G.Height)};
}

void TPictureCollectionItem::Draw(TDirectDrawSurface* Dest, int32_t X, int32_t Y,
                                  int32_t PatternIndex) {
    // Nothing is drawn without a destination or without a built surface, as before BuildSurfaces
    // has run.
    if (!Dest || !FSurface) return;
    TRect R = GetPatternRect(PatternIndex);
    if (R.Width() <= 0) return;
    Dest->Draw(X, Y, *FSurface, R, Transparent);
}

void TPictureCollectionItem::Draw(TDirectDrawSurface* Dest, int32_t X, int32_t Y,
                                  int32_t PatternIndex, TPatternFlips Flips) {
    if (!Dest || !FSurface) return;
    TRect R = GetPatternRect(PatternIndex);
    if (R.Width() <= 0) return;
    Dest->Draw(X, Y, *FSurface, R, Transparent, Flips);
}

// --- TPictureCollection ----------------------------------------------------

TPictureCollectionItem& TPictureCollection::Add() {
    // Items are held by unique_ptr, so the returned reference stays valid as the vector grows.
    FItems.push_back(std::make_unique<TPictureCollectionItem>(FOwner));
    return *FItems.back();
}

TPictureCollectionItem& TPictureCollection::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return *FItems[static_cast<std::size_t>(Index)];
}

// --- TDXImageList ----------------------------------------------------------

TDXImageList::TDXImageList(TComponent* AOwner) : TComponent(AOwner), FItems(this) {}

TDXImageList::~TDXImageList() {
    // Detaching on destruction frees the surfaces and removes this list from the draw's clients.
    SetDXDraw(nullptr);
}

void TDXImageList::SetDXDraw(TDXDraw* Value) {
    // Setting the same draw again changes nothing and rebuilds nothing.
    if (Value == FDXDraw) return;
    if (FDXDraw) {
        // Surfaces built on the old draw are freed before this list detaches from it.
        FreeSurfaces();
        priv::TDXDrawAccess::DetachClient(*FDXDraw, this);
    }
    FDXDraw = Value;
    if (FDXDraw) {
        priv::TDXDrawAccess::AttachClient(*FDXDraw, this);
        // On a draw not yet initialized the list only attaches and builds no surfaces.
        if (FDXDraw->GetInitialized()) BuildSurfaces();
    }
}

void TDXImageList::DXDrawDestroyed() {
    SetDXDraw(nullptr);
}

void TDXImageList::FreeSurfaces() {
    // The last surface of the sheet takes the sheet with it; what was drawn
    // from it stays on the drawing surface.
    for (auto& Item : FItems.FItems)
        Item->FSurface.reset();
}

void TDXImageList::BuildSurfaces() {
    FreeSurfaces();
    // Because the surfaces are freed first, a rebuild always starts empty; with no draw or no
    // items it ends there.
    if (!FDXDraw || FItems.FItems.empty()) return;
    std::vector<TSheetPicture> Pictures;
    for (auto& Item : FItems.FItems) {
        const TPicture& P = Item->Picture;
        // An empty picture passes null pixels, and its place in the sheet stays transparent.
        Pictures.push_back(TSheetPicture{P.Empty() ? nullptr : P.GetPixels().data(), P.GetWidth(),
                                         P.GetHeight(), Item->Transparent, Item->TransparentColor,
                                         P.HasAlpha()});
    }
    std::vector<std::unique_ptr<TDirectDrawSurface>> Surfaces =
        priv::TDXDrawAccess::MakePictureSurfaces(*FDXDraw, Pictures);
    // Surfaces are matched to items by index; if fewer come back, the remaining items keep no
    // surface.
    for (std::size_t I = 0; I < Surfaces.size() && I < FItems.FItems.size(); ++I)
        FItems.FItems[I]->FSurface = std::move(Surfaces[I]);
}

} // namespace mapgame
