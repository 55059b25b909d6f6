#include <mapgame/DXDraws.h>

#include "Faults.h"
#include "RenderDevice.h"

#include <algorithm>
#include <cstring>

namespace mapgame {

// --- TPicture --------------------------------------------------------------

namespace {
// Converts a decoded bitmap (freed here; nullptr when decoding failed) to
// 0xAARRGGBB pixels. False, with SDL's reason set, when that fails.
bool ToPixels(SDL_Surface* Bitmap, int32_t& Width, int32_t& Height, std::vector<uint32_t>& Pixels) {
    if (!Bitmap) return false;
    SDL_Surface* Argb = SDL_ConvertSurfaceFormat(Bitmap, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(Bitmap);
    if (!Argb) return false;
    Pixels.assign(static_cast<std::size_t>(Argb->w) * static_cast<std::size_t>(Argb->h), 0);
    for (int Row = 0; Row < Argb->h; ++Row)
        std::memcpy(Pixels.data() +
                        static_cast<std::size_t>(Row) * static_cast<std::size_t>(Argb->w),
                    static_cast<const Uint8*>(Argb->pixels) +
                        static_cast<std::ptrdiff_t>(Row) * Argb->pitch,
                    static_cast<std::size_t>(Argb->w) * 4);
    Width = Argb->w;
    Height = Argb->h;
    SDL_FreeSurface(Argb);
    return true;
}
} // namespace

void TPicture::LoadFromMemory(const void* Data, std::size_t Size) {
    SDL_Surface* Bitmap = nullptr;
    if (Data && Size > 0 && Size <= static_cast<std::size_t>(INT32_MAX))
        Bitmap = SDL_LoadBMP_RW(SDL_RWFromConstMem(Data, static_cast<int>(Size)), 1);
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
    if (!ToPixels(Bitmap, Width, Height, Pixels))
        throw Exception(Format("Bitmap image is not valid (%s)", SDL_GetError()));
    FWidth = Width;
    FHeight = Height;
    FPixels = std::move(Pixels);
}

void TPicture::LoadFromFile(const std::string& FileName) {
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
    int32_t PW = Item.PatternWidth > 0 ? Item.PatternWidth : Item.Picture.GetWidth();
    int32_t PH = Item.PatternHeight > 0 ? Item.PatternHeight : Item.Picture.GetHeight();
    if (PW <= 0 || PH <= 0) return {0, 0, 0, 0};
    // Patterns are laid out left to right, top to bottom, with the skip
    // between them; a picture the size of one pattern holds just one.
    int64_t SW = std::max(Item.SkipWidth, 0), SH = std::max(Item.SkipHeight, 0);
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
    if (Index < 0 || Index >= G.Columns * G.Rows) return {};
    // In 64 bits: a pattern's step can pass 2^31 - 1 even where the
    // pattern itself lies within the picture.
    int64_t SW = std::max(SkipWidth, 0), SH = std::max(SkipHeight, 0);
    int64_t Left = (Index % G.Columns) * (G.Width + SW);
    int64_t Top = (Index / G.Columns) * (G.Height + SH);
    return {static_cast<int32_t>(Left), static_cast<int32_t>(Top),
            static_cast<int32_t>(Left + G.Width), static_cast<int32_t>(Top + G.Height)};
}

void TPictureCollectionItem::Draw(TDirectDrawSurface* Dest, int32_t X, int32_t Y,
                                  int32_t PatternIndex) {
    if (!Dest || !FSurface) return;
    TRect R = GetPatternRect(PatternIndex);
    if (R.Width() <= 0) return;
    Dest->Draw(X, Y, *FSurface, R, Transparent);
}

// --- TPictureCollection ----------------------------------------------------

TPictureCollectionItem& TPictureCollection::Add() {
    FItems.push_back(std::make_unique<TPictureCollectionItem>(FOwner));
    return *FItems.back();
}

TPictureCollectionItem& TPictureCollection::GetItem(int32_t Index) const {
    if (Index < 0 || Index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return *FItems[static_cast<std::size_t>(Index)];
}

// --- TDXImageList ----------------------------------------------------------

struct TDXImageList::TAtlas {
    SDL_Texture* Texture = nullptr;
    ~TAtlas() {
        if (Texture) SDL_DestroyTexture(Texture);
    }
};

TDXImageList::TDXImageList(TComponent* AOwner) : TComponent(AOwner), FItems(this) {}

TDXImageList::~TDXImageList() {
    SetDXDraw(nullptr);
}

void TDXImageList::SetDXDraw(TDXDraw* Value) {
    if (Value == FDXDraw) return;
    if (FDXDraw) {
        FreeSurfaces();
        FDXDraw->Detach(this);
    }
    FDXDraw = Value;
    if (FDXDraw) {
        FDXDraw->Attach(this);
        if (FDXDraw->GetInitialized()) BuildSurfaces();
    }
}

void TDXImageList::FreeSurfaces() {
    if (FDXDraw && FDXDraw->GetSurface() && FAtlas) {
        // Draws still recorded from these pictures are carried out while the
        // pictures exist, and the next frame is not taken for a repeat.
        TDirectDrawSurface::TImpl& Target = FDXDraw->GetSurface()->Impl();
        Target.Realize();
        Target.Done.clear();
    }
    for (auto& Item : FItems.FItems)
        Item->FSurface.reset();
    FAtlas.reset();
}

void TDXImageList::BuildSurfaces() {
    FreeSurfaces();
    if (!FDXDraw || FItems.FItems.empty()) return;
    TRenderDevice& Device = FDXDraw->Impl().Device;
    const std::string Failure = Format("%s cannot be made", "Surface");
    auto Fail = [&](bool Injected) {
        FreeSurfaces();
        FailDrawingStep(Failure, Injected);
    };
    if (FaultActive(TFault::PictureSurface)) Fail(true);

    // Shelf packing: pictures left to right, a new row past the width limit.
    SDL_RendererInfo Info{};
    SDL_GetRendererInfo(Device.Renderer, &Info);
    int Limit = Info.max_texture_width > 0 ? Info.max_texture_width : 2048;
    Limit = std::min(Limit, 2048);
    std::vector<SDL_Rect> Places;
    int X = 0, Y = 0, RowHeight = 0, AtlasW = 1, AtlasH = 1;
    for (auto& Item : FItems.FItems) {
        int W = Item->Picture.GetWidth(), H = Item->Picture.GetHeight();
        if (X > 0 && X + W > Limit) {
            X = 0;
            Y += RowHeight;
            RowHeight = 0;
        }
        Places.push_back(SDL_Rect{X, Y, W, H});
        X += W;
        RowHeight = std::max(RowHeight, H);
        AtlasW = std::max(AtlasW, X);
        AtlasH = std::max(AtlasH, Y + RowHeight);
    }

    SDL_Surface* Sheet =
        SDL_CreateRGBSurfaceWithFormat(0, AtlasW, AtlasH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!Sheet) Fail(false);
    SDL_FillRect(Sheet, nullptr, 0);
    for (std::size_t I = 0; I < Places.size(); ++I) {
        TPictureCollectionItem& Item = *FItems.FItems[I];
        if (Item.Picture.Empty()) continue;
        SDL_Surface* Pixels = SDL_CreateRGBSurfaceWithFormat(
            0, Item.Picture.GetWidth(), Item.Picture.GetHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
        if (Pixels)
            for (int Row = 0; Row < Pixels->h; ++Row)
                std::memcpy(static_cast<Uint8*>(Pixels->pixels) +
                                static_cast<std::ptrdiff_t>(Row) * Pixels->pitch,
                            Item.Picture.GetPixels().data() +
                                static_cast<std::size_t>(Row) * static_cast<std::size_t>(Pixels->w),
                            static_cast<std::size_t>(Pixels->w) * 4);
        if (!Pixels) {
            SDL_FreeSurface(Sheet);
            Fail(false);
        }
        if (Item.Transparent) {
            // A colour key: the transparent colour becomes fully transparent,
            // every other pixel fully opaque, whatever alpha the file had.
            Uint32 Key = SDL_MapRGB(Pixels->format, Item.TransparentColor & 0xFF,
                                    (Item.TransparentColor >> 8) & 0xFF,
                                    (Item.TransparentColor >> 16) & 0xFF);
            for (int Row = 0; Row < Pixels->h; ++Row) {
                auto* Line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(Pixels->pixels) +
                                                       Row * Pixels->pitch);
                for (int Col = 0; Col < Pixels->w; ++Col)
                    Line[Col] = (Line[Col] | 0xFF000000u) == (Key | 0xFF000000u)
                                    ? 0
                                    : Line[Col] | 0xFF000000u;
            }
        }
        SDL_SetSurfaceBlendMode(Pixels, SDL_BLENDMODE_NONE);
        SDL_Rect Place = Places[I];
        SDL_BlitSurface(Pixels, nullptr, Sheet, &Place);
        SDL_FreeSurface(Pixels);
    }

    auto Atlas = std::make_unique<TAtlas>();
    Atlas->Texture = SDL_CreateTexture(Device.Renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, AtlasW, AtlasH);
    if (!Atlas->Texture ||
        SDL_UpdateTexture(Atlas->Texture, nullptr, Sheet->pixels, Sheet->pitch)) {
        SDL_FreeSurface(Sheet);
        Fail(false);
    }
    SDL_FreeSurface(Sheet);
    SDL_SetTextureBlendMode(Atlas->Texture, SDL_BLENDMODE_NONE);

    for (std::size_t I = 0; I < Places.size(); ++I) {
        auto Impl = std::make_unique<TDirectDrawSurface::TImpl>();
        Impl->Device = &Device;
        Impl->Texture = Atlas->Texture;
        Impl->Region = Places[I];
        FItems.FItems[I]->FSurface = std::make_unique<TDirectDrawSurface>(std::move(Impl));
    }
    FAtlas = std::move(Atlas);
}

} // namespace mapgame
