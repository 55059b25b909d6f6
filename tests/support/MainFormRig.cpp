#include "MainFormRig.h"

#include <SDL.h>

namespace mapgame {

TMainFormRig::TMainFormRig() {
    App = std::make_unique<TApplication>();
    App->OnException = [this](const std::string& Caption, const std::string& Message) {
        Reports.push_back({Caption, Message});
    };
    App->Initialize();
    Form = App->CreateForm<TForm1>();
    Form->DXInput1->SetKeySource([this](int32_t Scancode) {
        ++KeyReads;
        return HeldKeys.count(Scancode) != 0;
    });
    Form->DXInput1->SetFocusSource([this] { return Focused; });
}

TMainFormRig::~TMainFormRig() {
    delete Form;
    Form = nullptr;
    App.reset();
}

void TMainFormRig::Show() {
    Form->Show();
    HandleWaitingEvents();
}

void TMainFormRig::HandleWaitingEvents() {
    while (App->ProcessMessage()) {
    }
}

void TMainFormRig::SetWaitVBlank(bool Wait) {
    TDXDrawOptions Options = Form->MapGame1->GetOptions();
    if (Wait)
        Options.Include(doWaitVBlank);
    else
        Options.Exclude(doWaitVBlank);
    Form->MapGame1->SetOptions(Options);
}

void TMainFormRig::FillMapWithPattern() {
    TMapGame& Map = *Form->MapGame1;
    for (int32_t LY = 0; LY < Map.GetMapHeight(); ++LY)
        for (int32_t LX = 0; LX < Map.GetMapWidth(); ++LX)
            Map.SetItem(LX, LY, (LX * 3 + LY) % 4);
}

bool PushMouseButton(const TForm& Form, uint8_t Button, bool Down, int32_t X, int32_t Y,
                     uint8_t Clicks) {
    SDL_Event E{};
    E.type = Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    E.button.windowID = Form.GetWindowID();
    E.button.button = Button;
    E.button.state = Down ? SDL_PRESSED : SDL_RELEASED;
    E.button.clicks = Clicks;
    E.button.x = X;
    E.button.y = Y;
    return SDL_PushEvent(&E) == 1;
}

bool PushWindowEvent(const TForm& Form, uint8_t Event, int32_t Data1, int32_t Data2) {
    SDL_Event E{};
    E.type = SDL_WINDOWEVENT;
    E.window.event = Event;
    E.window.windowID = Form.GetWindowID();
    E.window.data1 = Data1;
    E.window.data2 = Data2;
    return SDL_PushEvent(&E) == 1;
}

bool PushQuit() {
    SDL_Event E{};
    E.type = SDL_QUIT;
    return SDL_PushEvent(&E) == 1;
}

} // namespace mapgame
