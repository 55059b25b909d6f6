/*
 * Builds an application and a form for tests, keeping each error report in Reports instead of
 * showing it, and pushes synthetic SDL events addressed to the form's window. The application is
 * initialised before the form is created and sized. Pushed events take effect only when
 * HandleWaitingEvents (or Show) drains the queue. AddInput ties a TDXInput to the rig's HeldKeys
 * and Focused instead of the real keyboard and window focus.
 */
#include "FormRig.h"

#include "window/InputAccess.h"

#include <SDL.h>

namespace mapgame {

TPlainFormRig::TPlainFormRig(int32_t Width, int32_t Height) {
    App = std::make_unique<TApplication>();
    // Each exception's caption and message is recorded, so tests can assert that Reports stays
    // empty.
    App->OnException = [this](const std::string& Caption, const std::string& Message) {
        Reports.push_back({Caption, Message});
    };
    App->Initialize();
    Form = App->CreateForm<TForm>();
    Form->SetBounds(0, 0, Width, Height);
}

TPlainFormRig::~TPlainFormRig() {
    // The form is deleted while the application that created it still exists.
    delete Form;
    Form = nullptr;
    App.reset();
}

void TPlainFormRig::Show() {
    Form->Show();
    HandleWaitingEvents();
}

void TPlainFormRig::HandleWaitingEvents() {
    // ProcessMessage is called until it answers false, so every waiting event, including those
    // pushed by the helpers below, is handled before this returns.
    while (App->ProcessMessage()) {
    }
}

TDXInput* TPlainFormRig::AddInput() {
    auto* Input = new TDXInput(Form);
    // A scancode counts as held exactly when it is in HeldKeys.
    priv::TInputAccess::SetKeySource(
        *Input, [this](int32_t Scancode) { return HeldKeys.count(Scancode) != 0; });
    Input->SetFocusSource([this] { return Focused; });
    // Loaded is called only after both the key and focus sources are set.
    Input->Loaded();
    return Input;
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
    // SDL_PushEvent returns 1 when the event was queued, so each helper answers true only then.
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

bool PushKey(const TForm& Form, bool Down, int32_t Scancode, int32_t Keycode, uint16_t Mod,
             bool Repeat) {
    SDL_Event E{};
    E.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
    E.key.windowID = Form.GetWindowID();
    E.key.state = Down ? SDL_PRESSED : SDL_RELEASED;
    E.key.repeat = Repeat ? 1 : 0;
    E.key.keysym.scancode = static_cast<SDL_Scancode>(Scancode);
    E.key.keysym.sym = Keycode;
    E.key.keysym.mod = Mod;
    return SDL_PushEvent(&E) == 1;
}

bool PushText(const TForm& Form, const std::string& Text) {
    SDL_Event E{};
    E.type = SDL_TEXTINPUT;
    E.text.windowID = Form.GetWindowID();
    // E is zero-filled, so a text of at most sizeof minus one bytes keeps its terminating zero;
    // longer texts are refused.
    if (Text.size() >= sizeof E.text.text) return false;
    Text.copy(E.text.text, Text.size());
    return SDL_PushEvent(&E) == 1;
}

bool PushWheel(const TForm& Form, int32_t Steps, int32_t X, int32_t Y, bool Flipped) {
    SDL_Event E{};
    E.type = SDL_MOUSEWHEEL;
    E.wheel.windowID = Form.GetWindowID();
    E.wheel.y = Steps;
    E.wheel.preciseY = static_cast<float>(Steps);
    E.wheel.direction = Flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    E.wheel.mouseX = X;
    E.wheel.mouseY = Y;
    return SDL_PushEvent(&E) == 1;
}

bool PushMotion(const TForm& Form, int32_t X, int32_t Y) {
    SDL_Event E{};
    E.type = SDL_MOUSEMOTION;
    E.motion.windowID = Form.GetWindowID();
    E.motion.x = X;
    E.motion.y = Y;
    return SDL_PushEvent(&E) == 1;
}

bool PushQuit() {
    SDL_Event E{};
    E.type = SDL_QUIT;
    return SDL_PushEvent(&E) == 1;
}

} // namespace mapgame
