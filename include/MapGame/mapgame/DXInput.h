// The input component: keyboard and joystick read into 36 input states.
#pragma once

#include "Classes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace mapgame {

enum TDXInputState {
    isUp,
    isDown,
    isLeft,
    isRight,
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
    isStateCount
};
using TDXInputStates = TSet<TDXInputState, isStateCount>;

// Up to three Windows virtual-key codes per state (0: none), as stored.
// 'A' .. 'Z' and '0' .. '9' name the key that types that letter or digit in
// the keyboard layout in use when the keys are read; the other codes name
// keys by their position (arrows, numeric pad, function keys ...).
using TKeyAssign = std::array<uint8_t, 3>;
using TKeyAssignList = std::array<TKeyAssign, isStateCount>;

// Windows virtual-key codes used by stored key assignments.
namespace VK {
constexpr uint8_t Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
                  Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
                  Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
                  Numpad0 = 0x60, Numpad2 = 0x62, Numpad4 = 0x64, Numpad6 = 0x66, Numpad8 = 0x68,
                  F1 = 0x70, F2 = 0x71;
} // namespace VK

// A device of the input component; Enabled devices that are BindInputStates
// contribute to the state set.
struct TDXInputDevice {
    bool Enabled = true;
    bool BindInputStates = true;
    bool ForceFeedback = false;
};

struct TKeyboard : TDXInputDevice {
    TKeyAssignList KeyAssigns{};
};

// Joystick number ID (counted from 0). Axes are read scaled to -Range ..
// +Range; a position beyond DeadZone percent of that travel from the centre
// counts as pushed. X sets left or right, Y up or down; button n sets state
// 4 + n; other axes set nothing. AutoCenter is the device's self-centring
// spring, a force-feedback setting kept as stored.
struct TJoystick : TDXInputDevice {
    int32_t ID = 0;
    int32_t RangeX = 1000, RangeY = 1000, RangeZ = 1000;
    int32_t DeadZoneX = 50, DeadZoneY = 50, DeadZoneZ = 50;
    bool AutoCenter = true;
};

struct TMouse : TDXInputDevice {};

class TDXInput : public TComponent {
public:
    explicit TDXInput(TComponent* AOwner);
    ~TDXInput() override;

    TKeyboard Keyboard;
    TJoystick Joystick;
    TMouse Mouse;

    bool GetActiveOnly() const { return FActiveOnly; }
    void SetActiveOnly(bool Value) { FActiveOnly = Value; }
    bool GetUseDirectInput() const { return FUseDirectInput; }
    void SetUseDirectInput(bool Value) { FUseDirectInput = Value; }

    // Rebuilds the state set from the devices. A missing joystick, or one
    // that cannot be opened, contributes nothing and raises nothing; one
    // plugged in later is picked up. With ActiveOnly, every state reads
    // released while the owning form's window lacks the keyboard focus.
    void Update();
    const TDXInputStates& GetStates() const { return FStates; }

    // Seams for tests and embedders: the key-down test by SDL scancode, the
    // focus test and the keyboard layout: the scancode of the key that types
    // Character ('a' .. 'z', '0' .. '9'; 0: no key does). Empty functions
    // restore SDL's keyboard state, the owning form's focus and the layout
    // SDL reports.
    using TKeySource = std::function<bool(int32_t Scancode)>;
    using TFocusSource = std::function<bool()>;
    using TLayoutSource = std::function<int32_t(char Character)>;
    void SetKeySource(TKeySource Source) { FKeySource = std::move(Source); }
    void SetFocusSource(TFocusSource Source) { FFocusSource = std::move(Source); }
    void SetLayoutSource(TLayoutSource Source) { FLayoutSource = std::move(Source); }

    // The SDL scancode standing for a virtual-key code now (0: none).
    int32_t ScancodeOfVirtualKey(uint8_t VirtualKey) const;

    // Binds the devices to the owning form's window, which makes that window.
    void Loaded() override;

private:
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
