// The input component: keyboard and joystick read into 36 input states.
#pragma once

#include "mapgame/controls/Classes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace mapgame {

namespace priv {
class TInputAccess;
}

// The input states: four directions and 32 buttons, each pushed or released.
enum TDXInputState {
    // The directions, set by the keys assigned to them or the joystick's
    // position.
    isUp,
    isDown,
    isLeft,
    isRight,
    // The buttons, set by the keys assigned to them or the joystick's buttons.
    isButton1,
    isButton2,
    isButton3,
    isButton4,
    isButton5,
    isButton6,
    isButton7,
    isButton8,
    isButton9,
    isButton10,
    isButton11,
    isButton12,
    isButton13,
    isButton14,
    isButton15,
    isButton16,
    isButton17,
    isButton18,
    isButton19,
    isButton20,
    isButton21,
    isButton22,
    isButton23,
    isButton24,
    isButton25,
    isButton26,
    isButton27,
    isButton28,
    isButton29,
    isButton30,
    isButton31,
    isButton32,
    // The number of states, not a state itself.
    isStateCount
};
// The states that are pushed, as read by the last TDXInput::Update.
using TDXInputStates = TSet<TDXInputState, isStateCount>;

// Up to three Windows virtual-key codes per state (0: none), as stored.
// 'A' .. 'Z' and '0' .. '9' name the key that types that letter or digit in
// the keyboard layout in use when the keys are read; the other codes name
// keys by their position (arrows, numeric pad, function keys ...).
using TKeyAssign = std::array<uint8_t, 3>;
// The key assignment of every state, indexed by the state.
using TKeyAssignList = std::array<TKeyAssign, isStateCount>;

// Windows virtual-key codes used by stored key assignments.
namespace VK {
// The Backspace key.
constexpr uint8_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                  Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
                  Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
                  Numpad0 = 0x60, Numpad2 = 0x62, Numpad4 = 0x64, Numpad6 = 0x66, Numpad8 = 0x68,
                  F1 = 0x70, F2 = 0x71;
// \var Tab
// The Tab key.
// \var Return
// The Enter key.
// \var Shift
// Either Shift key.
// \var Control
// Either Ctrl key.
// \var Menu
// Either Alt key.
// \var Escape
// The Esc key.
// \var Space
// The space bar.
// \var Prior
// The Page Up key.
// \var Next
// The Page Down key.
// \var End
// The End key.
// \var Home
// The Home key.
// \var Left
// The left arrow key.
// \var Up
// The up arrow key.
// \var Right
// The right arrow key.
// \var Down
// The down arrow key.
// \var Insert
// The Insert key.
// \var Delete
// The Delete key.
// \var Numpad0
// The numeric pad's 0 key.
// \var Numpad2
// The numeric pad's 2 key.
// \var Numpad4
// The numeric pad's 4 key.
// \var Numpad6
// The numeric pad's 6 key.
// \var Numpad8
// The numeric pad's 8 key.
// \var F1
// The F1 function key.
// \var F2
// The F2 function key.
} // namespace VK

// A device of the input component; Enabled devices that are BindInputStates
// contribute to the state set.
struct TDXInputDevice {
    // True when the device is read; false: it contributes nothing.
    bool Enabled = true;
    // True when the device's readings go into the state set; false: it
    // contributes nothing either.
    bool BindInputStates = true;
    // The device's force-feedback setting, kept as stored; nothing uses it.
    bool ForceFeedback = false;
};

// The keyboard: a state is pushed while any key assigned to it is down.
struct TKeyboard : TDXInputDevice {
    // The keys assigned to each state; all 0 (no key) unless set.
    TKeyAssignList KeyAssigns{};
};

// Joystick number ID (counted from 0). Axes are read scaled to -Range ..
// +Range; a position beyond DeadZone percent of that travel from the centre
// counts as pushed. X sets left or right, Y up or down; button n sets state
// 4 + n; other axes set nothing. AutoCenter is the device's self-centring
// spring, a force-feedback setting kept as stored.
struct TJoystick : TDXInputDevice {
    // The joystick's number among those attached, from 0; a number with no
    // joystick attached contributes nothing.
    int32_t ID = 0;
    // The X axis read from -RangeX to +RangeX; 1000 by default.
    int32_t RangeX = 1000, RangeY = 1000, RangeZ = 1000;
    // The X axis's dead zone, in percent of RangeX (0 to 100); 50 by default.
    int32_t DeadZoneX = 50, DeadZoneY = 50, DeadZoneZ = 50;
    // The self-centring spring setting, kept as stored; true by default.
    bool AutoCenter = true;
    // \var RangeY
    // The Y axis read from -RangeY to +RangeY; 1000 by default.
    // \var RangeZ
    // The Z axis's range, kept as stored; 1000 by default.
    // \var DeadZoneY
    // The Y axis's dead zone, in percent of RangeY (0 to 100); 50 by default.
    // \var DeadZoneZ
    // The Z axis's dead zone, kept as stored; 50 by default.
};

// The mouse: it sets no state; disabled and unbound by default.
struct TMouse : TDXInputDevice {};

// Reads the keyboard and the joystick into the input states. Its owner is
// the form whose window the devices are bound to.
class TDXInput : public TComponent {
public:
    // Makes an input component owned by AOwner (its form, as a rule); the state
    // set is empty until the first Update.
    explicit TDXInput(TComponent* AOwner);
    ~TDXInput() override;

    // The keyboard and its key assignments.
    TKeyboard Keyboard;
    // The joystick and its axis settings.
    TJoystick Joystick;
    // The mouse; it contributes nothing.
    TMouse Mouse;

    // True when every state reads released while the owning form's window lacks
    // the keyboard focus; true by default.
    bool GetActiveOnly() const { return FActiveOnly; }
    // Sets whether the states read released without the focus; see Update.
    void SetActiveOnly(bool Value) { FActiveOnly = Value; }
    // Whether the system's direct input interface is asked for; kept as
    // stored, as SDL reads the devices the same either way; true by default.
    bool GetUseDirectInput() const { return FUseDirectInput; }
    // Stores the setting; see GetUseDirectInput.
    void SetUseDirectInput(bool Value) { FUseDirectInput = Value; }

    // Rebuilds the state set from the devices. A missing joystick, or one
    // that cannot be opened, contributes nothing and raises nothing; one
    // plugged in later is picked up. With ActiveOnly, every state reads
    // released while the owning form's window lacks the keyboard focus.
    void Update();
    // The states as the last Update read them.
    const TDXInputStates& GetStates() const { return FStates; }

    // Tells whether the owning form's window has the keyboard focus.
    using TFocusSource = std::function<bool()>;
    // Replaces the focus test, for tests and embedders that drive the input
    // without a focused window (an empty function: the owning form's focus).
    void SetFocusSource(TFocusSource Source) { FFocusSource = std::move(Source); }

    // Binds the devices to the owning form's window, which makes that window.
    void Loaded() override;

private:
    // The key-down test and the keyboard layout in the window system's
    // terms, replaceable through priv::TInputAccess (private to the
    // platform).
    friend class priv::TInputAccess;
    // Whether the key with this scancode is down.
    using TKeySource = std::function<bool(int32_t Scancode)>;
    // The scancode of the key that types Character ('a' .. 'z', '0' .. '9';
    // 0: no key does).
    using TLayoutSource = std::function<int32_t(char Character)>;

    bool HasFocus() const;
    void PollKeyboard(TDXInputStates& States) const;
    void PollJoystick(TDXInputStates& States);

    TDXInputStates FStates;
    bool FActiveOnly = true;
    bool FUseDirectInput = true;
    TKeySource FKeySource;
    TFocusSource FFocusSource;
    TLayoutSource FLayoutSource;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace mapgame
