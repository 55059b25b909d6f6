/*
 * Loads BMP pictures into packed 0xAARRGGBB pixel arrays, splits each picture into a grid of equal
 * patterns, and draws one chosen pattern from an item's surface onto a destination surface.
 * TDXImageList owns a collection of items and links itself to a TDXDraw as a client. When the link
 * is made and the TDXDraw is already initialized, surfaces for all items are built in one call.
 * Unlinking, or destroying the list, first frees those surfaces and then detaches. Until surfaces
 * exist, an item's Draw does nothing.
 */
#include <mapgame/DXDraws.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace mapgame {

// --- TPicture --------------------------------------------------------------

namespace {
// Converts a decoded bitmap (freed here; nullptr when decoding failed) to
// 0xAARRGGBB pixels. False, with SDL's reason set, when that fails.
bool ToPixels(SDL_Surface* Bitmap, int32_t& Width, int32_t& Height, std::vector<uint32_t>& Pixels) {
    // A failed load arrives as nullptr; false is returned with SDL's error from the loader, and
    // the outputs stay untouched.
    if (!Bitmap) return false;
    SDL_Surface* Argb = SDL_ConvertSurfaceFormat(Bitmap, SDL_PIXELFORMAT_ARGB8888, 0);
    // The function owns the input surface, so it is freed whether or not conversion succeeds.
    SDL_FreeSurface(Bitmap);
    if (!Argb) return false;
    // The copy goes row by row because a surface row spans pitch bytes, which may exceed w * 4,
    // while Pixels holds rows packed back to back. For example, w = 3 gives 12 bytes per row,
    // whatever the pitch is.
    Pixels.assign(static_cast<std::size_t>(Argb->w) * static_cast<std::size_t>(Argb->h), 0);
    for (int Row = 0; Row < Argb->h; ++Row)
        std::memcpy(Pixels.data() +
                        static_cast<std::size_t>(Row) * static_cast<std::size_t>(Argb->w),
                    static_cast<const Uint8*>(Argb->pixels) +
                        static_cast<std::ptrdiff_t>(Row) * Argb->pitch,
                    static_cast<std::size_t>(Argb->w) * 4);
    // The outputs are written only on success.
    Width = Argb->w;
    Height = Argb->h;
    SDL_FreeSurface(Argb);
    return true;
}
} // namespace

void TPicture::LoadFromMemory(const void* Data, std::size_t Size) {
    SDL_Surface* Bitmap = nullptr;
    // SDL_RWFromConstMem takes an int size. Null data, empty data or data that is too large leaves
    // Bitmap null, so ToPixels fails and the exception is thrown. The 1 passed to SDL_LoadBMP_RW
    // makes SDL close the stream.
    if (Data && Size > 0 && Size <= static_cast<std::size_t>(INT32_MAX))
        Bitmap = SDL_LoadBMP_RW(SDL_RWFromConstMem(Data, static_cast<int>(Size)), 1);
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    if (!ToPixels(Bitmap, Width, Height, Pixels))
        throw Exception(Format("Bitmap image is not valid (%s)", SDL_GetError()));
    // The fields change only after a full decode, so a failed load keeps the previous picture.
    FWidth = Width;
    FHeight = Height;
    FPixels = std::move(Pixels);
}

void TPicture::LoadFromFile(const std::string& FileName) {
    // The load starts from a cleared error, so the message carries what this load set.
    SDL_ClearError();
    SDL_Surface* Bitmap = SDL_LoadBMP(FileName.c_str());
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    if (!ToPixels(Bitmap, Width, Height, Pixels))
        throw Exception(
            Format("Cannot load picture \"%s\" (%s)", FileName.c_str(), SDL_GetError()));
    FWidth = Width;
    FHeight = Height;
    FPixels = std::move(Pixels);
}

// --- TPictureCollectionItem ------------------------------------------------

namespace {
struct TPatternGrid {
    int32_t Width, Height, Columns, Rows;
};

TPatternGrid PatternGrid(const TPictureCollectionItem& Item) {
    // A pattern size of 0 or less makes the whole picture one pattern along that axis.
    int32_t PW = Item.PatternWidth > 0 ? Item.PatternWidth : Item.Picture.GetWidth();
    int32_t PH = Item.PatternHeight > 0 ? Item.PatternHeight : Item.Picture.GetHeight();
    // An empty picture yields a 0 x 0 grid: the pattern count is 0 and every index is out of
    // range.
    if (PW <= 0 || PH <= 0) return {0, 0, 0, 0};
    // Patterns are laid out left to right, top to bottom, with the skip
    // between them; a picture the size of one pattern holds just one.
    int64_t SW = std::max(Item.SkipWidth, 0), SH = std::max(Item.SkipHeight, 0);
    // The skip is added once to the picture because the last pattern needs none after it. For
    // example, width 100, PW 30 and SW 5 give (100 + 5) / 35 = 3 columns, at lefts 0, 35 and 70,
    // the last ending at 100. The sums are done in 64 bits so that PW + SW cannot overflow.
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
    // This check also covers a 0 x 0 grid. The empty rectangle it returns is what Draw skips.
    if (Index < 0 || Index >= G.Columns * G.Rows) return {};
    // In 64 bits: a pattern's step can pass 2^31 - 1 even where the
    // pattern itself lies within the picture.
    int64_t SW = std::max(SkipWidth, 0), SH = std::max(SkipHeight, 0);
    // For example, index 4 with 3 columns, PW 30 and SW 5 lands in column 1, row 1: Left = 35 and
    // Top = PH + SH.
    int64_t Left = (Index % G.Columns) * (G.Width + SW);
    int64_t Top = (Index / G.Columns) * (G.Height + SH);
    return {static_cast<int32_t>(Left), static_cast<int32_t>(Top),
            static_cast<int32_t>(Left + G.Width), static_cast<int32_t>(Top + G.Height)};
}

void TPictureCollectionItem::Draw(TDirectDrawSurface* Dest, int32_t X, int32_t Y,
                                  int32_t PatternIndex) {
    // FSurface stays empty until BuildSurfaces gives the item one.
    if (!Dest || !FSurface) return;
    TRect R = GetPatternRect(PatternIndex);
    // A zero width means GetPatternRect rejected the index.
    if (R.Width() <= 0) return;
    Dest->Draw(X, Y, *FSurface, R, Transparent);
}

// --- TPictureCollection ----------------------------------------------------

TPictureCollectionItem& TPictureCollection::Add() {
    // Each item lives on the heap, so references returned by earlier calls stay valid as the
    // vector grows.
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
    // Unlinking frees this list's surfaces and removes it from the TDXDraw's clients before the
    // list goes away.
    SetDXDraw(nullptr);
}

void TDXImageList::SetDXDraw(TDXDraw* Value) {
    // Passing the current TDXDraw again does nothing, so it is never detached and reattached.
    if (Value == FDXDraw) return;
    if (FDXDraw) {
        // Surfaces are dropped while the old TDXDraw is still linked, before detaching.
        FreeSurfaces();
        FDXDraw->DetachClient(this);
    }
    FDXDraw = Value;
    if (FDXDraw) {
        FDXDraw->AttachClient(this);
        // Against an uninitialized TDXDraw no surfaces are built here; items keep drawing nothing.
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
    // A rebuild first drops all old surfaces, so no item keeps one from a previous build.
    FreeSurfaces();
    if (!FDXDraw || FItems.FItems.empty()) return;
    std::vector<const TPictureCollectionItem*> Items;
    for (auto& Item : FItems.FItems)
        Items.push_back(Item.get());
    std::vector<std::unique_ptr<TDirectDrawSurface>> Surfaces = FDXDraw->MakePictureSurfaces(Items);
    // If fewer surfaces come back than there are items, the remaining items keep none and their
    // Draw does nothing.
    for (std::size_t I = 0; I < Surfaces.size() && I < FItems.FItems.size(); ++I)
        FItems.FItems[I]->FSurface = std::move(Surfaces[I]);
}

} // namespace mapgame
