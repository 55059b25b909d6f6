#include <mapgame/platform/DXInput.h>

#include <mapgame/platform/Forms.h>

#include <SDL.h>

#include <algorithm>

namespace mapgame {

struct TDXInput::TImpl {
    bool JoystickTried = false;
    bool JoystickUp = false;
    SDL_Joystick* Joy = nullptr;
    ~TImpl() {
        if (Joy) SDL_JoystickClose(Joy);
        if (JoystickUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
};

namespace {

// The key that types a letter or digit in the current layout; a character
// no key of the layout types (a non-Latin layout) keeps its US position.
int32_t ScancodeOfCharacter(char Character, const TDXInput::TLayoutSource& Layout) {
    int32_t Scancode = Layout ? Layout(Character) : SDL_GetScancodeFromKey(SDL_Keycode(Character));
    if (Scancode > 0 && Scancode < SDL_NUM_SCANCODES) return Scancode;
    if (Character >= 'a' && Character <= 'z') return SDL_SCANCODE_A + (Character - 'a');
    return Character == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (Character - '1');
}

// The scancodes a virtual-key code stands for: some codes name two keys.
// Letters and digits name the key that types them in the current layout
// (looked up at every poll, so a layout change counts from the next one);
// every other key is named by its position.
std::array<int32_t, 2> ScancodesOf(uint8_t VirtualKey, const TDXInput::TLayoutSource& Layout) {
    auto One = [](SDL_Scancode S) { return std::array<int32_t, 2>{S, 0}; };
    if (VirtualKey >= 'A' && VirtualKey <= 'Z')
        return {ScancodeOfCharacter(static_cast<char>(VirtualKey - 'A' + 'a'), Layout), 0};
    if (VirtualKey >= '0' && VirtualKey <= '9')
        return {ScancodeOfCharacter(static_cast<char>(VirtualKey), Layout), 0};
    if (VirtualKey == VK::Numpad0) return One(SDL_SCANCODE_KP_0);
    if (VirtualKey > VK::Numpad0 && VirtualKey <= 0x69)
        return One(SDL_Scancode(SDL_SCANCODE_KP_1 + VirtualKey - VK::Numpad0 - 1));
    if (VirtualKey >= VK::F1 && VirtualKey <= 0x7B)
        return One(SDL_Scancode(SDL_SCANCODE_F1 + VirtualKey - VK::F1));
    if (VirtualKey >= 0x7C && VirtualKey <= 0x87)
        return One(SDL_Scancode(SDL_SCANCODE_F13 + VirtualKey - 0x7C));
    switch (VirtualKey) {
    case VK::Back:
        return One(SDL_SCANCODE_BACKSPACE);
    case VK::Tab:
        return One(SDL_SCANCODE_TAB);
    case VK::Return:
        return {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER};
    case VK::Shift:
        return {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT};
    case VK::Control:
        return {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
    case VK::Menu:
        return {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT};
    case VK::Escape:
        return One(SDL_SCANCODE_ESCAPE);
    case VK::Space:
        return One(SDL_SCANCODE_SPACE);
    case VK::Prior:
        return One(SDL_SCANCODE_PAGEUP);
    case VK::Next:
        return One(SDL_SCANCODE_PAGEDOWN);
    case VK::End:
        return One(SDL_SCANCODE_END);
    case VK::Home:
        return One(SDL_SCANCODE_HOME);
    case VK::Left:
        return One(SDL_SCANCODE_LEFT);
    case VK::Up:
        return One(SDL_SCANCODE_UP);
    case VK::Right:
        return One(SDL_SCANCODE_RIGHT);
    case VK::Down:
        return One(SDL_SCANCODE_DOWN);
    case VK::Insert:
        return One(SDL_SCANCODE_INSERT);
    case VK::Delete:
        return One(SDL_SCANCODE_DELETE);
    case 0x6A:
        return One(SDL_SCANCODE_KP_MULTIPLY);
    case 0x6B:
        return One(SDL_SCANCODE_KP_PLUS);
    case 0x6D:
        return One(SDL_SCANCODE_KP_MINUS);
    case 0x6E:
        return One(SDL_SCANCODE_KP_PERIOD);
    case 0x6F:
        return One(SDL_SCANCODE_KP_DIVIDE);
    default:
        return {0, 0};
    }
}

} // namespace

int32_t TDXInput::ScancodeOfVirtualKey(uint8_t VirtualKey) const {
    return ScancodesOf(VirtualKey, FLayoutSource)[0];
}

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
    if (!FActiveOnly || HasFocus()) {
        PollKeyboard(States);
        PollJoystick(States);
    }
    FStates = States;
}

void TDXInput::PollKeyboard(TDXInputStates& States) const {
    if (!Keyboard.Enabled || !Keyboard.BindInputStates) return;
    int Count = 0;
    const Uint8* Keys = FKeySource ? nullptr : SDL_GetKeyboardState(&Count);
    auto Down = [&](int32_t Scancode) {
        if (Scancode <= 0) return false;
        if (FKeySource) return FKeySource(Scancode);
        return Scancode < Count && Keys[Scancode] != 0;
    };
    for (int State = 0; State < isStateCount; ++State)
        for (uint8_t VirtualKey : Keyboard.KeyAssigns[State]) {
            if (VirtualKey == 0) continue;
            auto Codes = ScancodesOf(VirtualKey, FLayoutSource);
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
        if (I.JoystickTried) return;
        I.JoystickTried = true;
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
        I.JoystickUp = true;
    }
    SDL_JoystickUpdate();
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
    int Buttons = std::min(SDL_JoystickNumButtons(I.Joy), 32);
    for (int B = 0; B < Buttons; ++B)
        if (SDL_JoystickGetButton(I.Joy, B))
            States.Include(static_cast<TDXInputState>(isButton1 + B));
}

} // namespace mapgame
