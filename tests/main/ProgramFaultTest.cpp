// Faults met by the running program: each is reported once it happens, the
// message loop goes on, later ticks do no harm, and a close request still
// ends the loop.
#include "MainFormFixture.h"

using namespace mapgame;

namespace {

struct TProgramFault {
    const char* Name;
    TFault Fault;        // TFault::Count: none injected
    int32_t CellValue;   // put in cell (0, 0) before the run
    int32_t ItemWidth;   // set before the run
    const char* Message; // as reported
    bool Drawing;        // the drawing system runs despite the fault
};

class TProgramFaultTest : public TMainFormTest,
                          public testing::WithParamInterface<TProgramFault> {};

TEST_P(TProgramFaultTest, IsReportedAndTheLoopGoesOnUntilClosed) {
    const TProgramFault& C = GetParam();
    if (C.Fault != TFault::Count) SetFault(C.Fault, true);
    Form->MapGame1->SetItem(0, 0, C.CellValue);
    Form->MapGame1->SetItemWidth(C.ItemWidth);

    // The real loop: show, then events and ticks until a close request,
    // which comes after a few ticks.
    int32_t Ticks = 0;
    TDXTimerEvent Handler = Form->DXTimer1->OnTimer;
    Form->DXTimer1->OnTimer = [&](TComponent* Sender, int32_t Lag) {
        if (++Ticks == 5) {
            SDL_Event Quit{};
            Quit.type = SDL_QUIT;
            SDL_PushEvent(&Quit);
        }
        Handler(Sender, Lag);
    };
    App->Run();

    EXPECT_TRUE(App->Terminated());
    EXPECT_GE(Ticks, 5);
    ASSERT_FALSE(Reports.empty());
    for (const TReport& R : Reports) {
        EXPECT_EQ(R.Caption, App->GetTitle());
        EXPECT_EQ(R.Message, C.Message);
    }
    // A fault of the start is met once; one of drawing, at every paint.
    if (!C.Drawing)
        EXPECT_EQ(Reports.size(), 1u);
    else
        EXPECT_GE(Reports.size(), 5u);
    EXPECT_FALSE(Form->MapGame1->GetInitialized()); // stopped by the close
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TProgramFaultTest,
    testing::Values(
        TProgramFault{"CellWithNoPicture", TFault::Count, 7, 32, "List index out of bounds (7)",
                      true},
        TProgramFault{"ItemWidthZero", TFault::Count, 0, 0, "Floating point division by zero.",
                      true},
        TProgramFault{"VideoInit", TFault::VideoInit, 0, 32, "DDraw.dll not loaded.", false},
        TProgramFault{"Screen", TFault::Screen, 0, 32, "DirectDraw cannot be initialized.", false},
        TProgramFault{"Offscreen", TFault::Offscreen, 0, 32, "Necessary since DirectX 6.", false},
        TProgramFault{"Output", TFault::Output, 0, 32, "Primary Surface cannot be made.", false},
        TProgramFault{"Clip", TFault::Clip, 0, 32, "Clipper cannot be made.", false},
        TProgramFault{"DrawingSurface", TFault::DrawingSurface, 0, 32, "Surface cannot be made.",
                      false},
        TProgramFault{"PictureSurface", TFault::PictureSurface, 0, 32, "Surface cannot be made.",
                      false}),
    [](const testing::TestParamInfo<TProgramFault>& Info) { return Info.param.Name; });

} // namespace
