// Drawing conveniences taken together: rectangles filled on the drawing
// surface from a map's paint pass.
#include "FormRig.h"
#include "Pictures.h"

#include <mapgame/component/MapGameComponent.h>
#include <mapgame/controls/DXDraws.h>

using namespace mapgame;

namespace {

// A form of the test's own with a 536 x 348 map (40 x 40 cells of 32 x 32),
// started.
class TPaintPassFillTest : public testing::Test, protected TPlainFormRig {
protected:
    // The 600 x 400 form leaves room around the 536 x 348 map, so the map's surface is exactly 536
    // x 348 and its last pixel is (535, 347).
    TPaintPassFillTest() : TPlainFormRig(600, 400) {}
    void SetUp() override {
        // Faults are cleared here and in TearDown, so a fault set by this test or an earlier one
        // never carries over; Reports, checked at the end of SetUp, must stay empty through the
        // start.
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        MapGame = new TMapGame(Form);
        MapGame->SetParent(Form);
        MapGame->SetBounds(0, 0, 536, 348);
        Show();
        ASSERT_NE(MapGame->GetSurface(), nullptr);
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    }
    void TearDown() override { ClearFaults(); }

    TMapGame* MapGame = nullptr;
};

TEST_F(TPaintPassFillTest, ColoursTheCellsOfAPaintPass) {
    TMapGame& Map = *MapGame;
    ASSERT_EQ(Map.GetMapWidth(), 40);
    ASSERT_EQ(Map.GetItemWidth(), 32);
    ASSERT_EQ(Map.GetItemHeight(), 32);
    // Odd items fill with 0xFFFFFF and even ones with 0x800000; taken as 0x00BBGGRR that is blue
    // 0x80, which reads back in ARGB as 0xFF000080.
    Map.DrawItem = [&Map](int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
        Map.GetSurface()->FillRect({X, Y, X + 32, Y + 32}, Item % 2 ? 0xFFFFFF : 0x800000);
    };
    // Only cell (0, 0) holds 1, so only the top-left 32 x 32 block is white and every other
    // visible cell is blue.
    for (int32_t LY = 0; LY < Map.GetMapHeight(); ++LY)
        for (int32_t LX = 0; LX < Map.GetMapWidth(); ++LX)
            Map.SetItem(LX, LY, LX == 0 && LY == 0 ? 1 : 0);
    Map.Paint();
    TImage Surface = ReadBack(*Map.GetSurface());
    EXPECT_EQ(Surface.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Surface.At(31, 31), 0xFFFFFFFFu);
    EXPECT_EQ(Surface.At(32, 0), 0xFF000080u);
    // 536 / 32 = 16.75, so the bottom-right pixel belongs to a partly visible cell, which must
    // still be filled.
    EXPECT_EQ(Surface.At(535, 347), 0xFF000080u);
}

} // namespace
