/*
 * Builds a 536 x 348 plain form with a map filling it and a picture list of the six asset pictures
 * bound to the map. Tests then get the same Start, pattern, expected-frame and draw-counting steps
 * as the main form fixture. Each cell is drawn as the picture its value indexes.
 */
#include "MapFormFixture.h"

#include <string>

namespace mapgame {

TMapFormTest::TMapFormTest() : TPlainFormRig(536, 348) {
    // Owned by the form and parented to it; alClient makes the map cover the form's client area.
    Map = new TMapGame(Form);
    Map->SetParent(Form);
    Map->SetAlign(alClient);
    Map->SetMapWidth(40);
    Map->SetMapHeight(40);
    Map->SetItemWidth(32);
    Map->SetItemHeight(32);
    TDXDrawOptions Options = Map->GetOptions();
    Options.Include(doWaitVBlank);
    Map->SetOptions(Options);
    // The cell's map coordinates are dropped and the value picks the picture, so cell values must
    // lie in 0 .. kPictures - 1; the pattern's 0 .. 3 do.
    Map->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
        DrawItem(X, Y, Item);
    };
    Images = new TDXImageList(Form);
    for (int32_t I = 0; I < kPictures; ++I) {
        TPictureCollectionItem& Item = Images->Items().Add();
        Item.SkipWidth = Item.SkipHeight = 32;
        Item.Transparent = false; // copied opaque, magenta and all
        Item.Picture.LoadFromFile(std::string(MAPGAME_ASSET_DIR) + "/" + std::to_string(I) +
                                  ".bmp");
    }
    Images->SetDXDraw(Map);
}

void TMapFormTest::SetUp() {
    ClearFaults();
    SetFault(TFault::MessageBox, true);
    ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
}

void TMapFormTest::TearDown() {
    ClearFaults();
}

void TMapFormTest::Start() {
    ASSERT_NO_THROW(Form->Show());
    HandleWaitingEvents();
    ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    ASSERT_NE(Map->GetSurface(), nullptr);
}

void TMapFormTest::DrawItem(int32_t X, int32_t Y, int32_t Item) {
    // GetItem takes the cell value as a list index; the last argument draws the picture's first
    // frame.
    Images->Items().GetItem(Item).Draw(Map->GetSurface(), X, Y, 0);
}

void TMapFormTest::FillMapWithPattern() {
    for (int32_t LY = 0; LY < Map->GetMapHeight(); ++LY)
        for (int32_t LX = 0; LX < Map->GetMapWidth(); ++LX)
            Map->SetItem(LX, LY, (LX * 3 + LY) % 4);
}

TImage TMapFormTest::ExpectedFrameAtOrigin() const {
    TImage Frame =
        SolidImage(Map->GetSurface()->GetWidth(), Map->GetSurface()->GetHeight(), kBlack);
    // Partial cells at the right and bottom edges are included and Paste clips them: a surface 536
    // wide gives columns 0 .. 16, the last one 24 pixels wide.
    for (int32_t LY = 0; LY * 32 < Frame.Height; ++LY)
        for (int32_t LX = 0; LX * 32 < Frame.Width; ++LX)
            Paste(Frame, Picture(Map->GetItem(LX, LY)), LX * 32, LY * 32);
    return Frame;
}

void TMapFormTest::CountDraws() {
    Draws = 0;
    Map->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
        ++Draws;
        DrawItem(X, Y, Item);
    };
}

} // namespace mapgame
