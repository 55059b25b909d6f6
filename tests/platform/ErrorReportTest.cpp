// How errors reach the user: the caption and full-stop rules, reports of
// errors raised in the create event, in an event and in a frame tick (the
// loop going on afterwards), and the standard-error fallback.
#include "FormRig.h"
#include "Pictures.h"

#include <mapgame/platform/DXClass.h>

#include <stdexcept>

using namespace mapgame;

namespace {

// Each case's title is the file name after the last '/', cut at its first dot, with its first
// character kept and the rest lower-cased. For example, "/usr/bin/MapGame.Test.exe" gives
// "MapGame", which becomes "Mapgame". A name that starts with a dot, such as ".hidden", gives "".
TEST(TApplicationTitleTest, FileNameCutAtTheFirstDotAndLowerCasedAfterTheFirstCharacter) {
    struct TCase {
        const char* Path;
        const char* Title;
    } Cases[] = {
        {"/usr/bin/MapGame.Test.exe", "Mapgame"},
        {"/usr/bin/mapgame", "mapgame"},
        {"MAPGAME.EXE", "Mapgame"},
        {"/opt/Tools.d/ShowMap", "Showmap"}, // dots in directories do not count
        {"/home/u/x.y.z", "x"},
        {"/home/u/.hidden", ""},
        {"Q", "Q"},
        {"", ""},
    };
    // The path is streamed into the failure message so a failing case names itself.
    for (const TCase& C : Cases)
        EXPECT_EQ(ApplicationTitleFromPath(C.Path), C.Title) << C.Path;
}

// The test executable is named platform_tests, so that name is the expected title here and the
// caption in every report below.
TEST(TApplicationTitleTest, TheApplicationTakesItsTitleFromItsExecutable) {
    TApplication App;
    EXPECT_EQ(App.GetTitle(), "platform_tests");
}

// Only the last character decides, compared as an unsigned byte against '.'. For example, "Value
// 1" ends in '1', which is above '.', so it gains a stop. "Stop!" ends in '!', which is below '.',
// so it is left alone. An empty message stays empty.
TEST(TMessageForDisplayTest, FullStopAddedAfterCharactersAboveTheFullStop) {
    struct TCase {
        const char* Message;
        const char* Shown;
    } Cases[] = {
        {"Surface cannot be made", "Surface cannot be made."},
        {"Division by zero.", "Division by zero."},
        {"List index out of bounds (6)", "List index out of bounds (6)"}, // ')' is below '.'
        {"Path /", "Path /."},                                            // '/' is just above
        {"Range -", "Range -"},                                           // '-' is just below
        {"Value 1", "Value 1."},
        {"Stop!", "Stop!"},
        {"Ends in a space ", "Ends in a space "},
        {"caf\xC3\xA9", "caf\xC3\xA9."}, // a byte above 127 counts as above
        {"", ""},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(MessageForDisplay(C.Message), C.Shown) << C.Message;
}

// --- Reports through the application ---------------------------------------

class TErrorReportTest : public testing::Test {
protected:
    // Faults are cleared first so none set by an earlier test applies here.
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        // OnException is set before Initialize, so every report from then on is recorded as a
        // caption and message pair that the tests count and compare.
        App.OnException = [this](const std::string& Caption, const std::string& Message) {
            Reports.push_back({Caption, Message});
        };
        App.Initialize();
    }
    // Clearing again keeps the MessageBox fault from reaching later tests.
    void TearDown() override { ClearFaults(); }

    // A shown 400 x 300 form with a control at (100, 50), 200 x 100.
    void MakeForm() {
        Form = App.CreateForm<TForm>();
        Form->SetBounds(0, 0, 400, 300);
        Control = new TControl(Form);
        Control->SetParent(Form);
        Control->SetBounds(100, 50, 200, 100);
        Form->Show();
        // Events queued by showing the form are handled here, so each test starts with an empty
        // queue.
        HandleWaitingEvents();
    }
    void HandleWaitingEvents() {
        // ProcessMessage is called until it returns false.
        while (App.ProcessMessage()) {
        }
    }
    // An ASSERT in this void helper leaves only the helper, not the calling test.
    void PushPress(uint8_t Button, int32_t X, int32_t Y) {
        SDL_Event E{};
        E.type = SDL_MOUSEBUTTONDOWN;
        E.button.windowID = Form->GetWindowID();
        E.button.button = Button;
        E.button.state = SDL_PRESSED;
        E.button.clicks = 1;
        E.button.x = X;
        E.button.y = Y;
        ASSERT_EQ(SDL_PushEvent(&E), 1) << SDL_GetError();
    }

    TApplication App;
    std::vector<TReport> Reports;
    TForm* Form = nullptr;
    // Control is created with Form as its owner; the fixture never deletes it.
    TControl* Control = nullptr;
};

// OnCreate is set in the constructor, so it is already in place when CreateForm raises the create
// event.
struct TFailingForm : TForm {
    explicit TFailingForm(TComponent* AOwner) : TForm(AOwner) {
        OnCreate = [](TComponent*) { throw Exception("Map cannot be filled"); };
    }
};

// CreateForm still returns the form and makes it the main form. The error becomes one report
// during the call.
TEST_F(TErrorReportTest, ErrorInTheCreateEventIsReportedAndTheFormLives) {
    TFailingForm* Failing = App.CreateForm<TFailingForm>();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Caption, "platform_tests");
    EXPECT_EQ(Reports[0].Message, "Map cannot be filled.");
    EXPECT_EQ(App.GetMainForm(), Failing);

    // The program goes on: the form is shown and its events handled.
    int32_t Presses = 0;
    Failing->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int32_t, int32_t) {
        ++Presses;
    };
    Failing->SetBounds(0, 0, 100, 100);
    Failing->Show();
    // PushPress addresses Form's window, so it must now point at the failing form.
    Form = Failing;
    PushPress(SDL_BUTTON_LEFT, 10, 10);
    HandleWaitingEvents();
    EXPECT_EQ(Presses, 1);
    // Handling the press adds no report, so the program went on without a further error.
    EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(TErrorReportTest, ErrorInAnEventIsReportedTheCaptureReleasedAndTheLoopGoesOn) {
    MakeForm();
    int32_t ControlPresses = 0;
    std::vector<std::pair<int32_t, int32_t>> FormPresses;
    Control->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int32_t, int32_t) {
        ++ControlPresses;
        throw EDivByZero();
    };
    Form->OnMouseDown = [&](TComponent*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        FormPresses.emplace_back(X, Y);
    };

    // The press at (150, 70) lies inside Control, which spans x 100 to 300 and y 50 to 150.
    PushPress(SDL_BUTTON_LEFT, 150, 70); // captures the control, then raises
    App.HandleMessage();
    HandleWaitingEvents();
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Caption, "platform_tests");
    EXPECT_EQ(Reports[0].Message, "Division by zero.");

    // No capture is left: a press over no control reaches the form.
    PushPress(SDL_BUTTON_RIGHT, 20, 250);
    // The point (20, 250) lies outside Control. If the capture had been kept, this press would go
    // to Control, and ControlPresses would be 2 instead of 1.
    HandleWaitingEvents();
    EXPECT_EQ(ControlPresses, 1);
    ASSERT_EQ(FormPresses.size(), 1u);
    EXPECT_EQ(FormPresses[0], std::make_pair(20, 250));
    EXPECT_EQ(Reports.size(), 1u);
}

// Three cases are covered. A library exception gains a stop. A std::runtime_error that already
// ends in '.' keeps a single stop. A thrown value that is not an exception is reported as "Unknown
// error.".
TEST_F(TErrorReportTest, ErrorInATimerTickIsReportedAndTheTimerTicksOn) {
    struct TCase {
        std::function<void()> Raise;
        const char* Shown;
    } Cases[] = {
        {[] { throw EDivByZero(); }, "Division by zero."},
        {[] { throw std::runtime_error("Out of order."); }, "Out of order."},
        {[] { throw 42; }, "Unknown error."},
    };
    // The timer reads Now through SetClock. Each step adds exactly one interval of 10, so each
    // HandleMessage call has one tick due.
    uint32_t Now = 5000;
    // A null owner means the timer belongs to no form and lives only in this scope.
    TDXTimer Timer(nullptr);
    Timer.SetClock([&] { return Now; });
    Timer.SetInterval(10);
    Timer.SetEnabled(true);
    for (const TCase& C : Cases) {
        int32_t Ticks = 0;
        Timer.OnTimer = [&](TComponent*, int32_t) {
            ++Ticks;
            C.Raise();
        };
        // Reports are cleared for each case, so the size check counts only this case's reports.
        Reports.clear();
        Now += 10;
        App.HandleMessage();
        ASSERT_EQ(Reports.size(), 1u) << C.Shown;
        EXPECT_EQ(Reports[0].Caption, "platform_tests");
        EXPECT_EQ(Reports[0].Message, C.Shown);
        Now += 10;
        App.HandleMessage();
        // Reaching two ticks shows the timer stayed enabled after its handler raised.
        EXPECT_EQ(Ticks, 2) << "the timer stopped after " << C.Shown;
    }
}

// --- Where no message box can be shown ---------------------------------------

TEST(TStandardErrorReportTest, CaptionAndMessageGoToStandardErrorAsOneLine) {
    ClearFaults();
    // Unlike the fixture, no OnException is set, so reports go to standard error as "caption:
    // message" lines.
    SetFault(TFault::MessageBox, true);
    {
        TApplication App;
        App.Initialize();
        testing::internal::CaptureStderr();
        App.ShowException(Exception("Surface cannot be made"));
        // The message ends in ')', which is below '.', so no stop is added.
        App.HandleException(EListError("List index out of bounds (7)"));
        // An explicit caption replaces the application title.
        ShowErrorBox("Mapgame", "Stopped.", nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "platform_tests: Surface cannot be made.\n"
                  "platform_tests: List index out of bounds (7)\n"
                  "Mapgame: Stopped.\n");
    }
    // Faults are cleared only after App has been destroyed at the end of the block.
    ClearFaults();
}

TEST(TStandardErrorReportTest, ErrorInTheCreateEventGoesToStandardErrorWithAMainWindow) {
    ClearFaults();
    SetFault(TFault::MessageBox, true);
    {
        TApplication App;
        App.Initialize();
        testing::internal::CaptureStderr();
        struct TShownFailingForm : TForm {
            explicit TShownFailingForm(TComponent* AOwner) : TForm(AOwner) {
                HandleNeeded(); // the box would have a parent window
                OnCreate = [](TComponent*) { throw Exception("Map cannot be filled"); };
            }
        };
        // Even with a window handle made, the report still goes to standard error as one line.
        App.CreateForm<TShownFailingForm>();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "platform_tests: Map cannot be filled.\n");
    }
    ClearFaults();
}

} // namespace
