// An exposure marks the screen for presenting again: unchanged frames are
// not presented twice, so without it an uncovered window would keep the
// pixels another window left on it.
#include "FormRig.h"
#include "Pictures.h"

using namespace mapgame;

namespace {

// Another window's pixels over the whole of this one.
void Cover(const TForm& Form) {
    SDL_Surface* Screen = SDL_GetWindowSurface(SDL_GetWindowFromID(Form.GetWindowID()));
    ASSERT_NE(Screen, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_FillRect(Screen, nullptr, SDL_MapRGB(Screen->format, 0x12, 0x34, 0x56)), 0)
        << SDL_GetError();
}

// A 200 x 100 form of the test's own with a drawing control over all of it,
// its drawing system started.
class TExposureTest : public testing::Test, protected TPlainFormRig {
protected:
    TExposureTest() : TPlainFormRig(200, 100) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        Draw = new TDXDraw(Form);
        Draw->SetParent(Form);
        Draw->SetAlign(alClient);
        Show();
        ASSERT_TRUE(Draw->GetInitialized());
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
    }
    void TearDown() override { ClearFaults(); }

    // One frame, drawn and presented: green with a red square at (20, 10).
    void DrawFrame() {
        ASSERT_TRUE(Draw->CanDraw());
        Draw->GetSurface()->Fill(0x00FF00);
        Draw->GetSurface()->FillRect(TRect{20, 10, 60, 50}, 0x0000FF);
        Draw->Present();
    }
    static TImage ExpectedFrame() {
        TImage Frame = SolidImage(200, 100, 0xFF00FF00u);
        Paste(Frame, SolidImage(40, 40, 0xFFFF0000u), 20, 10);
        return Frame;
    }

    TDXDraw* Draw = nullptr;
};

TEST_F(TExposureTest, AnUncoveredWindowShowsTheFrameAgain) {
    DrawFrame();
    const TImage Frame = ExpectedFrame();
    ASSERT_EQ(DifferingPixels(WindowPixels(*Form), Frame), 0u) << "the first frame";

    Cover(*Form);
    ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_EXPOSED)) << SDL_GetError();
    HandleWaitingEvents();
    DrawFrame(); // the same frame as before
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Frame), 0u)
        << "pixels left from the window that covered this one";
    EXPECT_TRUE(Reports.empty());
}

} // namespace
