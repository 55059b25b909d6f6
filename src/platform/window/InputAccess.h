// The input component's seams in the window system's terms, private to the
// platform: the key-down test and the keyboard layout by SDL scancode, and
// the scancode a virtual-key code stands for. Tests drive the keyboard
// through them; programs reach none of it.
#pragma once

#include <mapgame/platform/DXInput.h>

#include "window/KeyTable.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace mapgame::priv {

class TInputAccess {
public:
    // Whether the key with this SDL scancode is down.
    using TKeySource = TDXInput::TKeySource;
    // The SDL scancode of the key that types Character ('a' .. 'z',
    // '0' .. '9'; 0: no key does).
    using TLayoutSource = TDXInput::TLayoutSource;

    // Replaces the key-down test of Input's polls (an empty function: SDL's
    // keyboard state).
    static void SetKeySource(TDXInput& Input, TKeySource Source) {
        Input.FKeySource = std::move(Source);
    }
    // Replaces the keyboard layout Input's letters and digits are looked up
    // in (an empty function: the layout SDL reports).
    static void SetLayoutSource(TDXInput& Input, TLayoutSource Source) {
        Input.FLayoutSource = std::move(Source);
    }
    // The SDL scancode standing for a virtual-key code now, in Input's
    // layout (0: none).
    static int32_t ScancodeOfVirtualKey(const TDXInput& Input, uint8_t VirtualKey) {
        return keys::ScancodesOf(VirtualKey, Input.FLayoutSource)[0];
    }
};

} // namespace mapgame::priv
