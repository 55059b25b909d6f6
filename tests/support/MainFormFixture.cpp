/*
 * Test fixture steps for the shipped main form. SetUp turns the message-box fault on, so boxes
 * fail instead of showing and reports collect in Reports. Start shows the form and requires a
 * surface. The frame and draw-count helpers reach the map through the form.
 */
#include "MainFormFixture.h"

namespace mapgame {

void TMainFormTest::SetUp() {
    ClearFaults();
    SetFault(TFault::MessageBox, true);
    // The streamed message is evaluated only when the assertion fails, so front() is read only
    // while a report is present.
    ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
}

void TMainFormTest::TearDown() {
    ClearFaults();
}

void TMainFormTest::Start() {
    ASSERT_NO_THROW(Form->Show());
    HandleWaitingEvents();
    ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    ASSERT_NE(Form->MapGame1->GetSurface(), nullptr);
}

TImage TMainFormTest::ExpectedFrameAtOrigin() const {
    const TMapGame& Map = *Form->MapGame1;
    TImage Frame = SolidImage(Map.GetSurface()->GetWidth(), Map.GetSurface()->GetHeight(), kBlack);
    for (int32_t LY = 0; LY * 32 < Frame.Height; ++LY)
        for (int32_t LX = 0; LX * 32 < Frame.Width; ++LX)
            Paste(Frame, Picture(Map.GetItem(LX, LY)), LX * 32, LY * 32);
    return Frame;
}

void TMainFormTest::CountDraws() {
    Draws = 0;
    Form->MapGame1->DrawItem = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
        ++Draws;
        Form->MapGame1DrawItem(X, Y, LX, LY, Item);
    };
}

} // namespace mapgame
