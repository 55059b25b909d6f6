// A form of its own with one map component (40 x 40, cells 32 x 32) that
// draws, over black, a PNG of 8 x 8 pixels (sprite.png: its left half opaque
// red with a blue top-left pixel, its right half green at half alpha) at
// (32, 32) as it is and at (64, 32) flipped horizontally, and a line of
// white text at (8, 300). It prints "Ready" once it has presented the first
// frame, then "Text W H", the text's extent.
#include "SpritePng.h"

#include <MapGame.h>

#include <cstdio>

using namespace mapgame;

namespace {

constexpr const char* kText = "MapGame: a PNG and a line of text";

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* AOwner) : TForm(AOwner) {
        SetName("ProbeForm");
        SetCaption("PictureProbe");
        SetBounds(0, 0, 536, 348);
        Images = new TDXImageList(this);
        Images->SetName("Images");
        Sprite = &Images->Items().Add();
        Sprite->Picture.LoadFromMemory(kSpritePng, kSpritePngSize);
        MapGame1 = new TMapGame(this);
        MapGame1->SetName("MapGame1");
        MapGame1->SetParent(this);
        MapGame1->SetBounds(0, 0, 536, 348);
        MapGame1->SetAlign(alClient);
        Images->SetDXDraw(MapGame1);
        MapGame1->DrawItem = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t) {
            if (LX != 0 || LY != 0) return;
            // Once per paint, at the first cell: the whole picture.
            TDirectDrawSurface* Surface = MapGame1->GetSurface();
            Sprite->Draw(Surface, X + 32, Y + 32, 0);
            Sprite->Draw(Surface, X + 64, Y + 32, 0, TPatternFlips{pfHorizontal});
            Surface->TextOut(8, 300, kText, 0xFFFFFF);
        };
        // Each frame tick: the frame drawn and presented; after the first,
        // "Ready" and the text's extent.
        Timer = new TDXTimer(this);
        Timer->SetName("Timer");
        Timer->SetInterval(1);
        Timer->OnTimer = [this](TComponent*, int32_t) {
            if (!MapGame1->CanDraw()) return;
            MapGame1->GetSurface()->Fill(clBlack);
            MapGame1->Paint();
            MapGame1->Flip();
            if (Told) return;
            Told = true;
            const TTextExtent Extent = MapGame1->GetSurface()->TextExtent(kText);
            std::printf("Ready\nText %d %d\n", static_cast<int>(Extent.Width),
                        static_cast<int>(Extent.Height));
            std::fflush(stdout);
        };
        Loaded();
        MapGame1->Loaded();
        Timer->SetEnabled(true);
        Timer->Loaded();
        HandleNeeded();
    }
    TMapGame* MapGame1 = nullptr;
    TDXImageList* Images = nullptr;
    TPictureCollectionItem* Sprite = nullptr;
    TDXTimer* Timer = nullptr;
    bool Told = false;
};

} // namespace

int main() {
    return RunApplication<TProbeForm>();
}
