// Drawing a Tiled map's cells: its tilesets' pictures in an image list, each
// cell's tile per layer with its flips and the frame of its animation.
#include <mapgame/controls/DXDraws.h>
#include <mapgame/platform/DXImageList.h>
#include <mapgame/tileddraw/TiledDraw.h>

#include "TiledText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace mapgame {

namespace {

// A pixel position plus an offset in pixels, rounded and kept in range.
int32_t Shifted(int32_t At, double Offset) {
    const double P = static_cast<double>(At) + std::round(Offset);
    constexpr double Lo = std::numeric_limits<int32_t>::min();
    constexpr double Hi = std::numeric_limits<int32_t>::max();
    if (!(P >= Lo)) return std::numeric_limits<int32_t>::min(); // NaN too
    if (P > Hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(P);
}

// How many tiles of Size fit along Extent pixels after a Margin before
// them, Spacing between them (0 when none does). As Tiled counts them, the
// margin after the last tile may be missing.
int64_t TilesAlong(int64_t Extent, int64_t Size, int64_t Margin, int64_t Spacing) {
    const int64_t Room = Extent - Margin;
    if (Size < 1 || Room < Size) return 0;
    return (Room + Spacing) / (Size + Spacing);
}

} // namespace

TTiledDrawer::TTiledDrawer(const TTiledMap& Map, TDXImageList& List) : FMap(Map), FList(List) {
    // Each picture file is decoded once for the map, and each way of
    // cutting it is one list item, however many tilesets name it.
    std::map<std::string, std::unique_ptr<TPicture>> Decoded;
    using TCut = std::tuple<std::string, int32_t, int32_t, int64_t, int64_t, int64_t, int64_t>;
    std::map<TCut, int32_t> Items;
    for (const TTiledTileset& T : Map.Tilesets) {
        auto& Runs = FAnimations.emplace_back();
        for (const TTiledAnimation& A : T.Animations) {
            uint64_t Total = 0;
            for (const TTiledFrame& F : A.Frames)
                Total += F.Duration;
            Runs[A.TileId] = {&A, Total};
        }
        FItems.push_back(-1);
        if (T.Image.empty() || T.TileWidth < 1 || T.TileHeight < 1) continue;
        std::unique_ptr<TPicture>& Whole = Decoded[T.Image];
        if (!Whole) {
            auto Picture = std::make_unique<TPicture>();
            try {
                Picture->LoadFromFile(T.Image);
            } catch (const Exception& E) {
                Decoded.erase(T.Image);
                throw ETiledError(Map.FileName + ": tileset " + tiled::Quoted(T.Name) + ": " +
                                  E.what());
            }
            Whole = std::move(Picture);
        }
        // The tiles' part of the picture: the margin cut off, as many
        // columns and rows as the tileset names and the picture holds, so
        // that pattern N of the item is the tileset's tile N.
        const int64_t Margin = std::max(T.Margin, 0), Spacing = std::max(T.Spacing, 0);
        int64_t Columns = TilesAlong(Whole->GetWidth(), T.TileWidth, Margin, Spacing);
        int64_t Rows = TilesAlong(Whole->GetHeight(), T.TileHeight, Margin, Spacing);
        if (T.Columns > 0) Columns = std::min<int64_t>(Columns, T.Columns);
        if (T.TileCount > 0 && Columns > 0)
            Rows = std::min<int64_t>(Rows, (T.TileCount + Columns - 1) / Columns);
        if (Columns < 1 || Rows < 1) continue;
        const TCut Cut{T.Image, T.TileWidth, T.TileHeight, Margin, Spacing, Columns, Rows};
        if (auto Same = Items.find(Cut); Same != Items.end()) {
            FItems.back() = Same->second;
            continue;
        }
        const int64_t W = Columns * T.TileWidth + (Columns - 1) * Spacing;
        const int64_t H = Rows * T.TileHeight + (Rows - 1) * Spacing;
        std::vector<uint32_t> Pixels(static_cast<std::size_t>(W * H));
        const std::vector<uint32_t>& From = Whole->GetPixels();
        for (int64_t Y = 0; Y < H; ++Y)
            std::copy_n(From.begin() +
                            static_cast<std::ptrdiff_t>((Y + Margin) * Whole->GetWidth() + Margin),
                        W, Pixels.begin() + static_cast<std::ptrdiff_t>(Y * W));
        TPictureCollectionItem& Item = List.Items().Add();
        Item.Name = T.Name;
        Item.PatternWidth = T.TileWidth;
        Item.PatternHeight = T.TileHeight;
        Item.SkipWidth = static_cast<int32_t>(Spacing);
        Item.SkipHeight = static_cast<int32_t>(Spacing);
        Item.Transparent = false; // a picture with alpha blends by it
        Item.Picture.LoadFromPixels(static_cast<int32_t>(W), static_cast<int32_t>(H),
                                    Pixels.data());
        FItems.back() = List.Items().GetCount() - 1;
        Items.emplace(Cut, FItems.back());
    }
}

void TTiledDrawer::DrawCell(TDirectDrawSurface* Dest, int32_t LX, int32_t LY, int32_t X, int32_t Y,
                            uint64_t TimeMs) const {
    if (!Dest) return;
    for (const TTiledLayer& L : FMap.Layers) {
        if (!L.Visible) continue;
        const int64_t CX = int64_t{LX} - L.X, CY = int64_t{LY} - L.Y;
        if (CX < 0 || CY < 0 || CX >= L.Width || CY >= L.Height) continue;
        const uint32_t Cell = L.Cell(static_cast<int32_t>(CX), static_cast<int32_t>(CY));
        const TTiledTileset* T = FMap.TilesetOf(Cell);
        if (!T) continue;
        const auto Index = static_cast<std::size_t>(T - FMap.Tilesets.data());
        if (FItems[Index] < 0) continue;
        uint32_t Local = TiledGid(Cell) - T->FirstGid;
        const auto Run = FAnimations[Index].find(Local);
        if (Run != FAnimations[Index].end() && Run->second.Total > 0) {
            uint64_t At = TimeMs % Run->second.Total;
            for (const TTiledFrame& F : Run->second.Animation->Frames) {
                if (At < F.Duration) {
                    Local = F.TileId;
                    break;
                }
                At -= F.Duration;
            }
        }
        TPictureCollectionItem& Item = FList.Items()[FItems[Index]];
        if (Local >= static_cast<uint32_t>(Item.GetPatternCount())) continue;
        TPatternFlips Flips;
        if (Cell & TiledFlippedHorizontally) Flips.Include(pfHorizontal);
        if (Cell & TiledFlippedVertically) Flips.Include(pfVertical);
        if (Cell & TiledFlippedDiagonally) Flips.Include(pfDiagonal);
        const int32_t DrawX = Shifted(X, L.OffsetX);
        const int32_t DrawY = Shifted(Y, L.OffsetY + (FMap.TileHeight - T->TileHeight));
        Item.Draw(Dest, DrawX, DrawY, static_cast<int32_t>(Local), Flips);
    }
}

} // namespace mapgame
