// Mouse presses and releases pushed through SDL's event queue: which control
// receives them, at which client-area position, the capture while the left
// button is held, 16-bit coordinates, double clicks, and the cell a map
// reports under a press.
#include "FormRig.h"
#include "Pictures.h"

#include <mapgame/component/MapGameComponent.h>

using namespace mapgame;

namespace {

// One recorded mouse handler call. Target is the Sender the handler received, X and Y are the
// coordinates it was given, and Double is whether ssDouble was in its shift state. The defaulted
// == lets EXPECT_EQ compare whole vectors of presses.
struct TPress {
    TComponent* Target;
    bool Down;
    TMouseButton Button;
    int32_t X, Y;
    bool Double;
    bool operator==(const TPress&) const = default;
};

// Lets gtest print a readable TPress when a vector comparison fails. The button prints as its
// enum's integer value, and "none" stands in for a null target.
std::ostream& operator<<(std::ostream& Out, const TPress& P) {
    return Out << (P.Target ? P.Target->GetName() : "none") << (P.Down ? " down " : " up ")
               << static_cast<int>(P.Button) << " at " << P.X << ", " << P.Y
               << (P.Double ? " double" : "");
}

// A 400 x 300 form with a control at (100, 50), 200 x 100, and a panel at
// (20, 180), 150 x 100, holding a control at (30, 40), 50 x 50.
class TMouseDispatchTest : public testing::Test {
protected:
    // Faults are cleared here and again in TearDown, so a setting from one test never reaches the
    // next. Each exception message reaching OnException is kept in Errors.
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        App.OnException = [this](const std::string&, const std::string& Message) {
            Errors.push_back(Message);
        };
        App.Initialize();
        Form = App.CreateForm<TForm>();
        Form->SetName("Form");
        Form->SetBounds(0, 0, 400, 300);
        // Box and Panel sit in form coordinates. Inner's parent is Panel, so its (30, 40) is
        // relative to the panel and lands at (50, 220) on the form.
        Box = Place(new TControl(Form), Form, "Box", 100, 50, 200, 100);
        Panel = static_cast<TWinControl*>(
            Place(new TWinControl(Form), Form, "Panel", 20, 180, 150, 100));
        Inner = Place(new TControl(Form), Panel, "Inner", 30, 40, 50, 50);
        // The form listens as well, so a press over no child is still recorded, with the form as
        // its target.
        Listen(Form);
        Form->Show();
        // Drains whatever showing the form queued, until ProcessMessage returns false. Presses is
        // then emptied so each test sees only its own events.
        while (App.ProcessMessage()) {
        }
        Presses.clear();
    }
    void TearDown() override { ClearFaults(); }

    // Names, parents and sizes a control, then attaches the recording handlers. It returns C so
    // SetUp can keep a typed pointer to it.
    TControl* Place(TControl* C, TWinControl* Parent, const char* Name, int32_t L, int32_t T,
                    int32_t W, int32_t H) {
        C->SetName(Name);
        C->SetParent(Parent);
        C->SetBounds(L, T, W, H);
        Listen(C);
        return C;
    }
    // Both handlers push onto the same Presses vector. The recorded order is therefore the order
    // in which the handlers fired, across all controls.
    void Listen(TControl* C) {
        C->OnMouseDown = [this](TComponent* S, TMouseButton B, TShiftState Shift, int32_t X,
                                int32_t Y) {
            Presses.push_back({S, true, B, X, Y, Shift.Contains(ssDouble)});
        };
        C->OnMouseUp = [this](TComponent* S, TMouseButton B, TShiftState Shift, int32_t X,
                              int32_t Y) {
            Presses.push_back({S, false, B, X, Y, Shift.Contains(ssDouble)});
        };
    }
    // Pushes a press or release and handles everything waiting.
    void Mouse(bool Down, uint8_t Button, int32_t X, int32_t Y, uint8_t Clicks = 1) {
        // Zero-initialising the event leaves every field not set below at zero. The form's window
        // ID routes the event to this form.
        SDL_Event E{};
        E.type = Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        E.button.windowID = Form->GetWindowID();
        E.button.button = Button;
        E.button.state = Down ? SDL_PRESSED : SDL_RELEASED;
        E.button.clicks = Clicks;
        // The SDL event holds 32-bit coordinates, so tests can pass values beyond 16 bits and see
        // how dispatch narrows them.
        E.button.x = X;
        E.button.y = Y;
        ASSERT_EQ(SDL_PushEvent(&E), 1) << SDL_GetError();
        while (App.ProcessMessage()) {
        }
    }

    TApplication App;
    TForm* Form = nullptr;
    TControl* Box = nullptr;
    TWinControl* Panel = nullptr;
    TControl* Inner = nullptr;
    std::vector<TPress> Presses;
    std::vector<std::string> Errors;
};

// Box spans x 100..299 and y 50..149. So (299, 149) is Box's last pixel at (199, 99), while (300,
// 150) falls through to the form. Inner sits at form (50, 220), so (60, 230) gives (10, 10). Panel
// sits at (20, 180), so (25, 185) gives (5, 5).
TEST_F(TMouseDispatchTest, PressAndReleaseReachTheControlUnderThePointer) {
    struct TCase {
        int32_t X, Y;
        const char* Target;
        int32_t CX, CY;
    } Cases[] = {
        {150, 70, "Box", 50, 20},     {100, 50, "Box", 0, 0},     {299, 149, "Box", 199, 99},
        {300, 150, "Form", 300, 150}, {60, 230, "Inner", 10, 10}, {25, 185, "Panel", 5, 5},
        {10, 10, "Form", 10, 10},
    };
    // Maps a case's name to the fixture pointer. It returns nullptr for a name that matches none
    // of the four.
    auto ByName = [this](const std::string& Name) -> TComponent* {
        for (TComponent* C : {static_cast<TComponent*>(Form), static_cast<TComponent*>(Box),
                              static_cast<TComponent*>(Panel), static_cast<TComponent*>(Inner)})
            if (C->GetName() == Name) return C;
        return nullptr;
    };
    for (const TCase& C : Cases) {
        TComponent* Target = ByName(C.Target);
        // Each case is run with all three buttons. Presses is cleared first, so exactly one press
        // and one release must be recorded, neither double because clicks is 1.
        for (auto [SdlButton, Button] :
             {std::pair{SDL_BUTTON_LEFT, mbLeft}, std::pair{SDL_BUTTON_RIGHT, mbRight},
              std::pair{SDL_BUTTON_MIDDLE, mbMiddle}}) {
            Presses.clear();
            Mouse(true, static_cast<uint8_t>(SdlButton), C.X, C.Y);
            Mouse(false, static_cast<uint8_t>(SdlButton), C.X, C.Y);
            std::vector<TPress> Expected{{Target, true, Button, C.CX, C.CY, false},
                                         {Target, false, Button, C.CX, C.CY, false}};
            EXPECT_EQ(Presses, Expected) << "at " << C.X << ", " << C.Y;
        }
    }
    // Other buttons reach nobody.
    Presses.clear();
    // X1 has no TMouseButton counterpart here, so neither its press nor its release may reach a
    // handler.
    Mouse(true, SDL_BUTTON_X1, 150, 70);
    Mouse(false, SDL_BUTTON_X1, 150, 70);
    EXPECT_TRUE(Presses.empty());
}

// While the left button is held, every event goes to Box, measured from its origin (100, 50). For
// example, (-30, -20) becomes (-130, -70), (500, 400) becomes (400, 350), and 70100 narrows to
// 4564, giving 4464. The left release also goes to Box at (-105, 260). Only the press after it
// goes to the form, unshifted.
TEST_F(TMouseDispatchTest, LeftPressCapturesUntilItsRelease) {
    Mouse(true, SDL_BUTTON_LEFT, 150, 70);
    Mouse(true, SDL_BUTTON_RIGHT, -30, -20);   // outside the window
    Mouse(false, SDL_BUTTON_RIGHT, 500, 400);  // beyond the far corner
    Mouse(true, SDL_BUTTON_MIDDLE, 70100, 50); // narrowed to 16 bits
    Mouse(false, SDL_BUTTON_LEFT, -5, 310);    // ends the capture
    Mouse(true, SDL_BUTTON_RIGHT, -30, -20);   // now nobody's: the form's
    std::vector<TPress> Expected{
        {Box, true, mbLeft, 50, 20, false},     {Box, true, mbRight, -130, -70, false},
        {Box, false, mbRight, 400, 350, false}, {Box, true, mbMiddle, 70000 - 65536, 0, false},
        {Box, false, mbLeft, -105, 260, false}, {Form, true, mbRight, -30, -20, false},
    };
    EXPECT_EQ(Presses, Expected);
}

// The form sits at (0, 0), so client coordinates equal window coordinates. A right press is used,
// which the capture test shows does not capture. Each value wraps to int16: 32768 becomes -32768,
// 65535 becomes -1, and 65546 becomes 10.
TEST_F(TMouseDispatchTest, CoordinatesAreSigned16BitValues) {
    struct TCase {
        int32_t X, Y, CX, CY;
    } Cases[] = {
        {70000, 5, 70000 - 65536, 5},
        {-70000, 5, -70000 + 65536, 5},
        {32768, 0, -32768, 0},
        {-32769, 0, 32767, 0},
        {5, 65535, 5, -1},
        {65536 + 10, 20, 10, 20},
    };
    for (const TCase& C : Cases) {
        Presses.clear();
        Mouse(true, SDL_BUTTON_RIGHT, C.X, C.Y);
        ASSERT_EQ(Presses.size(), 1u);
        EXPECT_EQ(Presses[0], (TPress{Form, true, mbRight, C.CX, C.CY, false}))
            << C.X << ", " << C.Y;
    }
}

// Only the second press carries clicks = 2. The test requires that press to carry ssDouble and all
// four events to reach Box at (50, 20).
TEST_F(TMouseDispatchTest, DoubleClickArrivesAsOneMorePress) {
    Mouse(true, SDL_BUTTON_LEFT, 150, 70, 1);
    Mouse(false, SDL_BUTTON_LEFT, 150, 70, 1);
    Mouse(true, SDL_BUTTON_LEFT, 150, 70, 2);
    Mouse(false, SDL_BUTTON_LEFT, 150, 70, 2);
    ASSERT_EQ(Presses.size(), 4u);
    int32_t Downs = 0;
    for (const TPress& P : Presses) {
        EXPECT_EQ(P.Target, Box);
        EXPECT_EQ(P.Button, mbLeft);
        EXPECT_EQ(P.X, 50);
        EXPECT_EQ(P.Y, 20);
        Downs += P.Down;
    }
    EXPECT_EQ(Downs, 2);
    EXPECT_TRUE(Presses[0].Down && Presses[2].Down);
    EXPECT_TRUE(Presses[2].Double);
}

// The window ID is offset so it matches no form. The event is pushed by hand because Mouse always
// uses the form's ID.
TEST_F(TMouseDispatchTest, EventsForAnotherWindowReachNobody) {
    SDL_Event E{};
    E.type = SDL_MOUSEBUTTONDOWN;
    E.button.windowID = Form->GetWindowID() + 1000;
    E.button.button = SDL_BUTTON_LEFT;
    E.button.x = 150;
    E.button.y = 70;
    ASSERT_EQ(SDL_PushEvent(&E), 1) << SDL_GetError();
    while (App.ProcessMessage()) {
    }
    EXPECT_TRUE(Presses.empty());
}

// A map on a form of the test's own reports the cell under a press through
// MouseSelect: a 40 x 40 map of 32 x 32 cells at (16, 8), 200 x 100.
class TMapMouseTest : public testing::Test, protected TPlainFormRig {
protected:
    TMapMouseTest() : TPlainFormRig(400, 300) {}
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        // The map sits at (16, 8) on the form. Later tests add that offset to map-local positions
        // when pushing events.
        Map = new TMapGame(Form);
        Map->SetParent(Form);
        Map->SetBounds(16, 8, 200, 100);
        Show();
        // gtest evaluates the streamed message only when the assertion fails, so Reports.front()
        // is read only when Reports is non-empty.
        ASSERT_TRUE(Reports.empty()) << Reports.front().Message;
        ASSERT_NE(Map->GetSurface(), nullptr);
    }
    void TearDown() override { ClearFaults(); }

    TMapGame* Map = nullptr;
};

// MouseSelect receives the button, the map-local position and the cell. With offsets 3 and 5, (70,
// 40) gives cell (70/32 + 3, 40/32 + 5) = (2 + 3, 1 + 5) = (5, 6).
TEST_F(TMapMouseTest, PressOnTheMapSelectsTheCellUnderThePointer) {
    struct TSelect {
        TMouseButton Button;
        int32_t X, Y, LX, LY;
        bool operator==(const TSelect&) const = default;
    };
    std::vector<TSelect> Selects;
    Map->MouseSelect = [&](TMouseButton B, int32_t X, int32_t Y, int32_t LX, int32_t LY) {
        Selects.push_back({B, X, Y, LX, LY});
    };
    Map->SetOffsetX(3);
    Map->SetOffsetY(5);
    // At (70, 40) of the map: the cell (70 / 32 + 3, 40 / 32 + 5).
    for (bool Down : {true, false})
        ASSERT_TRUE(PushMouseButton(*Form, SDL_BUTTON_LEFT, Down, 16 + 70, 8 + 40))
            << SDL_GetError();
    HandleWaitingEvents();
    // The pushed press and release together must yield exactly two identical reports.
    std::vector<TSelect> Expected(2, TSelect{mbLeft, 70, 40, 5, 6});
    EXPECT_EQ(Selects, Expected);
    EXPECT_TRUE(Reports.empty());
}

// A map fires the mouse events of every control, each after the map's own
// handling (MouseSelect first), in both views; a handler that destroys
// the map ends what would follow.
TEST_F(TMapMouseTest, TheControlsMouseEventsFireBesideMouseSelect) {
    // Log records the order in which every callback fires. Buttons print as their integers: the
    // expected strings show mbLeft as 0 and mbRight as 1.
    std::vector<std::string> Log;
    Map->MouseSelect = [&](TMouseButton, int32_t X, int32_t Y, int32_t, int32_t) {
        Log.push_back("select " + std::to_string(X) + "," + std::to_string(Y));
    };
    Map->OnMouseDown = [&](TComponent* Sender, TMouseButton B, TShiftState, int32_t X, int32_t Y) {
        EXPECT_EQ(Sender, Map);
        Log.push_back("down " + std::to_string(B) + " " + std::to_string(X) + "," +
                      std::to_string(Y));
    };
    Map->OnMouseUp = [&](TComponent*, TMouseButton B, TShiftState, int32_t X, int32_t Y) {
        Log.push_back("up " + std::to_string(B) + " " + std::to_string(X) + "," +
                      std::to_string(Y));
    };
    Map->OnMouseMove = [&](TComponent*, TShiftState, int32_t X, int32_t Y) {
        Log.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
    };
    struct TCase {
        bool Exact;
        std::vector<std::string> Expected;
    };
    // In the default view each button's press and release give two selects, then down, then up. In
    // the exact view there is one select. A motion gives only "move".
    const TCase Cases[] = {
        {false,
         {"move 50,30", "select 50,30", "select 50,30", "down 0 50,30", "up 0 50,30",
          "select 60,20", "select 60,20", "down 1 60,20", "up 1 60,20"}},
        {true,
         {"move 50,30", "select 50,30", "down 0 50,30", "up 0 50,30", "select 60,20",
          "down 1 60,20", "up 1 60,20"}},
    };
    for (const TCase& C : Cases) {
        // Each view is set before its events, and Log is cleared so the two cases are compared
        // separately.
        Map->SetExactView(C.Exact);
        Log.clear();
        // All events are queued before HandleWaitingEvents, so they are handled in the order
        // pushed.
        ASSERT_TRUE(PushMotion(*Form, 16 + 50, 8 + 30)) << SDL_GetError();
        for (bool Down : {true, false})
            ASSERT_TRUE(PushMouseButton(*Form, SDL_BUTTON_LEFT, Down, 16 + 50, 8 + 30));
        for (bool Down : {true, false})
            ASSERT_TRUE(PushMouseButton(*Form, SDL_BUTTON_RIGHT, Down, 16 + 60, 8 + 20));
        HandleWaitingEvents();
        EXPECT_EQ(Log, C.Expected) << (C.Exact ? "exact view" : "default view");
    }
    // MouseSelect destroying the map: no event follows, nothing breaks.
    Log.clear();
    // Map is set to nullptr before the delete, so nothing later in the test reaches the freed map.
    // The release event was pushed as well, yet Log must hold only the single "select".
    Map->MouseSelect = [&](TMouseButton, int32_t, int32_t, int32_t, int32_t) {
        Log.push_back("select");
        TMapGame* Doomed = Map; // this handler goes with it: nothing of it after
        Map = nullptr;
        delete Doomed;
    };
    for (bool Down : {true, false})
        ASSERT_TRUE(PushMouseButton(*Form, SDL_BUTTON_LEFT, Down, 16 + 50, 8 + 30));
    HandleWaitingEvents();
    EXPECT_EQ(Log, std::vector<std::string>{"select"});
    EXPECT_TRUE(Reports.empty());
}

} // namespace
