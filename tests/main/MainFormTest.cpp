// The main form's own handlers and when its drawing system starts and stops:
// the map MakeMap draws, the timer it leaves alone, the stored ActiveOnly of
// the frame timer, the start after the form's show and the stop before the
// form acts on a close request.
#include "MainFormFixture.h"

#include <chrono>
#include <random>

using namespace mapgame;

namespace {

uint32_t MillisecondsSinceMidnight() {
    using namespace std::chrono;
    auto Now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(Now % (24LL * 60 * 60 * 1000));
}

// The map std::mt19937 seeded with Seed draws, uniformly from 0 to 3, one
// column after the other (LX outer, LY inner).
std::vector<int32_t> ColumnMajorMap(uint32_t Seed, int32_t Width, int32_t Height) {
    std::mt19937 Random(Seed);
    std::uniform_int_distribution<int32_t> Value(0, 3);
    std::vector<int32_t> Cells(static_cast<std::size_t>(Width * Height));
    for (int32_t LX = 0; LX < Width; ++LX)
        for (int32_t LY = 0; LY < Height; ++LY)
            Cells[static_cast<std::size_t>(LY * Width + LX)] = Value(Random);
    return Cells;
}

std::vector<int32_t> CellsOf(const TMapGame& Map) {
    std::vector<int32_t> Cells;
    for (int32_t LY = 0; LY < Map.GetMapHeight(); ++LY)
        for (int32_t LX = 0; LX < Map.GetMapWidth(); ++LX)
            Cells.push_back(Map.GetItem(LX, LY));
    return Cells;
}

TEST_F(TMainFormTest, MakeMapDrawsColumnByColumnFromTheClockSeededGenerator) {
    const TMapGame& Map = *Form->MapGame1;
    uint32_t Before = MillisecondsSinceMidnight();
    Form->MapGame1MakeMap();
    uint32_t After = MillisecondsSinceMidnight();
    std::vector<int32_t> Cells = CellsOf(Map);
    ASSERT_EQ(Cells.size(), 1600u);
    for (int32_t V : Cells)
        ASSERT_TRUE(V >= 0 && V <= 3) << "a cell holds " << V;

    // The seed is one of the milliseconds the call took (across midnight:
    // the ones before it and the ones after).
    bool Found = false;
    auto Try = [&](uint32_t From, uint32_t To) {
        for (uint32_t Seed = From; Seed <= To && !Found; ++Seed)
            Found = ColumnMajorMap(Seed, 40, 40) == Cells;
    };
    if (Before <= After) {
        Try(Before, After);
    } else {
        Try(Before, 24u * 60 * 60 * 1000 - 1);
        Try(0, After);
    }
    EXPECT_TRUE(Found) << "no seed from " << Before << " to " << After
                       << " ms gives this map in column-major order";
}

TEST_F(TMainFormTest, MakeMapLeavesTheArmedTimerAlone) {
    uint32_t Now = 1000;
    Form->DXTimer1->SetClock([&] { return Now; }); // the last tick began at 1000
    std::vector<int32_t> Lags;
    Form->DXTimer1->OnTimer = [&](TComponent*, int32_t LagCount) { Lags.push_back(LagCount); };
    Now = 1007;
    Form->MapGame1MakeMap();
    EXPECT_EQ(Form->DXTimer1->GetInterval(), 1);
    EXPECT_TRUE(Form->DXTimer1->GetEnabled());
    // Still timed from 1000, and armed once: one tick of 7 milliseconds.
    EXPECT_EQ(App->Idle(), 0);
    EXPECT_EQ(Lags, std::vector<int32_t>{7});
}

TEST_F(TMainFormTest, TheFrameTimerStopsWhileTheApplicationIsInactive) {
    Start();
    uint32_t Now = 1000;
    Form->DXTimer1->SetClock([&] { return Now; });
    int32_t Ticks = 0;
    Form->DXTimer1->OnTimer = [&](TComponent*, int32_t) { ++Ticks; };
    EXPECT_TRUE(Form->DXTimer1->GetActiveOnly());

    ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_FOCUS_GAINED)) << SDL_GetError();
    ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_FOCUS_LOST)) << SDL_GetError();
    HandleWaitingEvents();
    ASSERT_FALSE(App->GetActive());
    Now = 1050;
    App->Idle();
    EXPECT_EQ(Ticks, 0);

    ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_FOCUS_GAINED)) << SDL_GetError();
    HandleWaitingEvents();
    ASSERT_TRUE(App->GetActive());
    Now = 1051;
    App->Idle();
    EXPECT_EQ(Ticks, 1);
}

bool WindowShown(const TForm& Form) {
    SDL_Window* Window = SDL_GetWindowFromID(Form.GetWindowID());
    return Window && (SDL_GetWindowFlags(Window) & SDL_WINDOW_SHOWN) != 0;
}

TEST_F(TMainFormTest, TheDrawingSystemStartsOnceTheFormsShowIsHandled) {
    bool ShowHandled = false;
    Form->OnShow = [&](TComponent*) { ShowHandled = true; };
    int32_t Starts = 0;
    Form->MapGame1->OnInitialize = [&](TComponent*) {
        ++Starts;
        EXPECT_TRUE(ShowHandled) << "started before the form's show event";
        EXPECT_TRUE(Form->GetVisible()) << "started before the form was visible";
        EXPECT_TRUE(WindowShown(*Form)) << "started before the window was shown";
    };
    Start();
    EXPECT_EQ(Starts, 1);
}

TEST_F(TMainFormTest, TheDrawingSystemStopsBeforeTheFormActsOnTheCloseRequest) {
    Start();
    int32_t Stops = 0;
    Form->MapGame1->OnFinalize = [&](TComponent*) {
        ++Stops;
        EXPECT_TRUE(Form->GetVisible()) << "stopped after the form hid";
        EXPECT_TRUE(WindowShown(*Form)) << "stopped after the window was hidden";
        EXPECT_FALSE(App->Terminated()) << "stopped after the loop was told to end";
    };
    Form->Close();
    EXPECT_EQ(Stops, 1);
    EXPECT_FALSE(Form->MapGame1->CanDraw());
    EXPECT_TRUE(App->Terminated());
    Form->MapGame1->OnFinalize = nullptr;
}

} // namespace
