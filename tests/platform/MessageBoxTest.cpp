// The error box as the application asks SDL for it: an error box, with the
// title as caption and the message as shown, over the main window when there
// is one. SDL's box functions are replaced in this program (its own
// definitions come before the library's), so nothing is shown.
#include "Pictures.h"

#include <mapgame/platform/Forms.h>

#include <string>
#include <vector>

using namespace mapgame;

namespace {

struct TBoxRequest {
    Uint32 Flags;
    std::string Title;
    std::string Message;
    SDL_Window* Parent;
};
std::vector<TBoxRequest> GRequests;

} // namespace

extern "C" {
int SDLCALL SDL_ShowSimpleMessageBox(Uint32 Flags, const char* Title, const char* Message,
                                     SDL_Window* Parent) {
    GRequests.push_back({Flags, Title ? Title : "", Message ? Message : "", Parent});
    return 0;
}

int SDLCALL SDL_ShowMessageBox(const SDL_MessageBoxData* Data, int* Button) {
    GRequests.push_back({Data->flags, Data->title ? Data->title : "",
                         Data->message ? Data->message : "", Data->window});
    if (Button) *Button = Data->numbuttons > 0 ? Data->buttons[0].buttonid : -1;
    return 0;
}
}

namespace {

class TMessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        ClearFaults();
        GRequests.clear();
        App.Initialize();
    }
    void TearDown() override { GRequests.clear(); }
    TApplication App;
};

TEST_F(TMessageBoxTest, AnErrorIsShownInAnErrorBoxOverTheMainWindow) {
    struct TCase {
        bool MainWindow;
        const char* Raised;
        const char* Shown;
    } Cases[] = {
        {false, "Map cannot be filled", "Map cannot be filled."},
        {true, "List index out of bounds (6)", "List index out of bounds (6)"},
    };
    for (const TCase& C : Cases) {
        GRequests.clear();
        if (C.MainWindow) {
            TForm* Form = App.CreateForm<TForm>();
            Form->SetBounds(100, 100, 600, 400); // on the screen, with room for the box
            Form->Show();
        }
        App.HandleException(Exception(C.Raised));
        ASSERT_EQ(GRequests.size(), 1u) << C.Raised;
        const TBoxRequest& R = GRequests[0];
        EXPECT_EQ(R.Flags &
                      (SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_INFORMATION),
                  Uint32{SDL_MESSAGEBOX_ERROR})
            << C.Raised;
        EXPECT_EQ(R.Title, "message_box_tests");
        EXPECT_EQ(R.Message, C.Shown);
        SDL_Window* Main =
            App.GetMainForm() ? SDL_GetWindowFromID(App.GetMainForm()->GetWindowID()) : nullptr;
        EXPECT_EQ(R.Parent, Main) << C.Raised;
    }
}

TEST_F(TMessageBoxTest, TheSystemsReasonShowsUnderTheMessage) {
    Exception Error("DirectDraw cannot be initialized");
    Error.SetDetail("SDL: Couldn't find matching render driver");
    App.HandleException(Error);
    ASSERT_EQ(GRequests.size(), 1u);
    EXPECT_EQ(GRequests[0].Message,
              "DirectDraw cannot be initialized.\n\nSDL: Couldn't find matching render driver");
}

} // namespace
