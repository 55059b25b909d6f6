// The input component: the keyboard polled through the key table and SDL's
// keyboard state, the joystick through SDL's joystick calls.
#include <mapgame/platform/DXInput.h>

#include <mapgame/platform/Forms.h>

#include "window/KeyTable.h"

#include <SDL.h>

#include <algorithm>

namespace mapgame {

// JoystickTried limits SDL's joystick start to a single attempt; the destructor closes an open
// joystick and quits the subsystem only when this object started it.
struct TDXInput::TImpl {
    bool JoystickTried = false;
    bool JoystickUp = false;
    SDL_Joystick* Joy = nullptr;
    ~TImpl() {
        if (Joy) SDL_JoystickClose(Joy);
        if (JoystickUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
};

TDXInput::TDXInput(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {
    Mouse.Enabled = false;
    Mouse.BindInputStates = false;
}

TDXInput::~TDXInput() = default;

void TDXInput::Loaded() {
    if (auto* Form = dynamic_cast<TForm*>(GetOwner())) Form->HandleNeeded();
}

bool TDXInput::HasFocus() const {
    if (FFocusSource) return FFocusSource();
    auto* Form = dynamic_cast<TForm*>(GetOwner());
    return Form && Form->Focused();
}

void TDXInput::Update() {
    TDXInputStates States;
    // With ActiveOnly set and no focus, nothing is polled and every state reads as released.
    if (!FActiveOnly || HasFocus()) {
        PollKeyboard(States);
        PollJoystick(States);
    }
    // The states are replaced whole on each Update, so a state released since the last one
    // disappears.
    FStates = States;
}

void TDXInput::PollKeyboard(TDXInputStates& States) const {
    if (!Keyboard.Enabled || !Keyboard.BindInputStates) return;
    int Count = 0;
    // With a key source set, SDL's table is never read: Keys stays null and Down asks the source
    // instead.
    const Uint8* Keys = FKeySource ? nullptr : SDL_GetKeyboardState(&Count);
    auto Down = [&](int32_t Scancode) {
        // A scancode of 0 or below means the virtual key has no key.
        if (Scancode <= 0) return false;
        if (FKeySource) return FKeySource(Scancode);
        return Scancode < Count && Keys[Scancode] != 0;
    };
    for (int State = 0; State < isStateCount; ++State)
        for (uint8_t VirtualKey : Keyboard.KeyAssigns[State]) {
            if (VirtualKey == 0) continue;
            auto Codes = keys::ScancodesOf(VirtualKey, FLayoutSource);
            // A virtual key maps to two scancodes; either one held counts, and one held key is
            // enough for its state.
            if (Down(Codes[0]) || Down(Codes[1])) {
                States.Include(static_cast<TDXInputState>(State));
                break;
            }
        }
}

void TDXInput::PollJoystick(TDXInputStates& States) {
    if (!Joystick.Enabled || !Joystick.BindInputStates) return;
    TImpl& I = *FImpl;
    if (!I.JoystickUp) {
        // A failed start is not retried on later polls.
        if (I.JoystickTried) return;
        I.JoystickTried = true;
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
        I.JoystickUp = true;
    }
    SDL_JoystickUpdate();
    // An unplugged joystick is closed, so a later poll opens Joystick.ID again once it is present.
    if (I.Joy && !SDL_JoystickGetAttached(I.Joy)) {
        SDL_JoystickClose(I.Joy);
        I.Joy = nullptr;
    }
    if (!I.Joy) {
        if (Joystick.ID < 0 || Joystick.ID >= SDL_NumJoysticks()) return;
        I.Joy = SDL_JoystickOpen(Joystick.ID);
        if (!I.Joy) return;
        SDL_JoystickUpdate();
    }
    // Axis positions scaled to -Range .. +Range; pushed beyond the dead zone.
    auto Pushed = [](Sint16 Raw, int32_t Range, int32_t DeadZone) {
        // Range 1000 and DeadZone 50 give Zone 500: a raw 16384 scales to 500 and counts as
        // centred, while 32767 scales to 1000 and counts as pushed.
        int64_t Scaled = static_cast<int64_t>(Raw) * Range / 32767;
        Scaled = std::clamp<int64_t>(Scaled, -static_cast<int64_t>(std::abs(int64_t{Range})),
                                     std::abs(int64_t{Range}));
        int64_t Zone = std::abs(int64_t{Range}) * std::clamp(DeadZone, 0, 100) / 100;
        return Scaled < -Zone ? -1 : Scaled > Zone ? 1 : 0;
    };
    int Axes = SDL_JoystickNumAxes(I.Joy);
    if (Axes > 0) {
        int X = Pushed(SDL_JoystickGetAxis(I.Joy, 0), Joystick.RangeX, Joystick.DeadZoneX);
        if (X < 0) States.Include(isLeft);
        if (X > 0) States.Include(isRight);
    }
    if (Axes > 1) {
        int Y = Pushed(SDL_JoystickGetAxis(I.Joy, 1), Joystick.RangeY, Joystick.DeadZoneY);
        if (Y < 0) States.Include(isUp);
        if (Y > 0) States.Include(isDown);
    }
    // At most 32 buttons are read, each mapped to the state isButton1 plus its index.
    int Buttons = std::min(SDL_JoystickNumButtons(I.Joy), 32);
    for (int B = 0; B < Buttons; ++B)
        if (SDL_JoystickGetButton(I.Joy, B))
            States.Include(static_cast<TDXInputState>(isButton1 + B));
}

} // namespace mapgame
