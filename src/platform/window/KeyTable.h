// Private to the platform: the one table between SDL's scancodes (keys by
// their place on a US keyboard) and Windows virtual-key codes, read both
// ways: the key events' codes (SdlEvents.cpp) and the keys the input
// component polls for a stored assignment (DXInput.cpp). Letters and digits
// are in it by their US place; both users look them up in the keyboard
// layout first and come here for a key the layout does not name.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>

namespace mapgame::keys {

// Count keys from scancode First on, in order, with the virtual-key codes
// from VirtualKey on.
struct TKeyRun {
    SDL_Scancode First;
    uint8_t Count;
    uint8_t VirtualKey;
};

// Every key with a virtual-key code. Where two keys share a code (Enter,
// Shift, Ctrl, Alt), the main keyboard's or the left one comes first.
inline constexpr TKeyRun kKeys[] = {
    {SDL_SCANCODE_A, 26, 'A'},
    {SDL_SCANCODE_1, 9, '1'},
    {SDL_SCANCODE_0, 1, '0'},
    {SDL_SCANCODE_KP_0, 1, 0x60},
    {SDL_SCANCODE_KP_1, 9, 0x61},
    {SDL_SCANCODE_F1, 12, 0x70},
    {SDL_SCANCODE_F13, 12, 0x7C},
    {SDL_SCANCODE_BACKSPACE, 1, 0x08},
    {SDL_SCANCODE_TAB, 1, 0x09},
    {SDL_SCANCODE_RETURN, 1, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 1, 0x0D},
    {SDL_SCANCODE_LSHIFT, 1, 0x10},
    {SDL_SCANCODE_RSHIFT, 1, 0x10},
    {SDL_SCANCODE_LCTRL, 1, 0x11},
    {SDL_SCANCODE_RCTRL, 1, 0x11},
    {SDL_SCANCODE_LALT, 1, 0x12},
    {SDL_SCANCODE_RALT, 1, 0x12},
    {SDL_SCANCODE_PAUSE, 1, 0x13},
    {SDL_SCANCODE_CAPSLOCK, 1, 0x14},
    {SDL_SCANCODE_ESCAPE, 1, 0x1B},
    {SDL_SCANCODE_SPACE, 1, 0x20},
    {SDL_SCANCODE_PAGEUP, 1, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 1, 0x22},
    {SDL_SCANCODE_END, 1, 0x23},
    {SDL_SCANCODE_HOME, 1, 0x24},
    {SDL_SCANCODE_LEFT, 1, 0x25},
    {SDL_SCANCODE_UP, 1, 0x26},
    {SDL_SCANCODE_RIGHT, 1, 0x27},
    {SDL_SCANCODE_DOWN, 1, 0x28},
    {SDL_SCANCODE_PRINTSCREEN, 1, 0x2C},
    {SDL_SCANCODE_INSERT, 1, 0x2D},
    {SDL_SCANCODE_DELETE, 1, 0x2E},
    {SDL_SCANCODE_LGUI, 1, 0x5B},
    {SDL_SCANCODE_RGUI, 1, 0x5C},
    {SDL_SCANCODE_APPLICATION, 1, 0x5D},
    {SDL_SCANCODE_KP_MULTIPLY, 1, 0x6A},
    {SDL_SCANCODE_KP_PLUS, 1, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 1, 0x6D},
    {SDL_SCANCODE_KP_PERIOD, 1, 0x6E},
    {SDL_SCANCODE_KP_DIVIDE, 1, 0x6F},
    {SDL_SCANCODE_NUMLOCKCLEAR, 1, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 1, 0x91},
    {SDL_SCANCODE_SEMICOLON, 1, 0xBA},
    {SDL_SCANCODE_EQUALS, 1, 0xBB},
    {SDL_SCANCODE_COMMA, 1, 0xBC},
    {SDL_SCANCODE_MINUS, 1, 0xBD},
    {SDL_SCANCODE_PERIOD, 1, 0xBE},
    {SDL_SCANCODE_SLASH, 1, 0xBF},
    {SDL_SCANCODE_GRAVE, 1, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 1, 0xDB},
    {SDL_SCANCODE_BACKSLASH, 1, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 1, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 1, 0xDE},
    {SDL_SCANCODE_NONUSBACKSLASH, 1, 0xE2},
};

// The virtual-key code of the key at this place; 0 for a key with none.
inline uint8_t VirtualKeyAt(SDL_Scancode Scancode) {
    for (const TKeyRun& Run : kKeys)
        if (Scancode >= Run.First && Scancode < Run.First + Run.Count)
            return static_cast<uint8_t>(Run.VirtualKey + (Scancode - Run.First));
    return 0;
}

// The places of the keys a virtual-key code names, the first key first; 0
// where there is none (both 0: no key has the code).
inline std::array<int32_t, 2> PlacesOf(uint8_t VirtualKey) {
    std::array<int32_t, 2> Places{0, 0};
    std::size_t Found = 0;
    for (const TKeyRun& Run : kKeys)
        if (VirtualKey >= Run.VirtualKey && VirtualKey < Run.VirtualKey + Run.Count &&
            Found < Places.size())
            Places[Found++] = Run.First + (VirtualKey - Run.VirtualKey);
    return Places;
}

// The SDL scancode of the key that types a letter or digit in a keyboard
// layout ('a' .. 'z', '0' .. '9'; 0: no key does).
using TLayout = std::function<int32_t(char Character)>;

// The key that types a letter or digit in Layout (an empty one: the layout
// SDL reports); a character no key of the layout types (a non-Latin layout)
// keeps its US place.
inline int32_t ScancodeOfCharacter(char Character, const TLayout& Layout) {
    int32_t Scancode = Layout ? Layout(Character) : SDL_GetScancodeFromKey(SDL_Keycode(Character));
    if (Scancode > 0 && Scancode < SDL_NUM_SCANCODES) return Scancode;
    const char Upper = Character >= 'a' && Character <= 'z' ? Character - 'a' + 'A' : Character;
    return PlacesOf(static_cast<uint8_t>(Upper))[0];
}

// The scancodes a virtual-key code stands for (some codes name two keys; 0
// where there is none). Letters and digits name the key that types them in
// Layout, looked up at every call, so a layout change counts from the next
// one; every other key is named by its place.
inline std::array<int32_t, 2> ScancodesOf(uint8_t VirtualKey, const TLayout& Layout) {
    if (VirtualKey >= 'A' && VirtualKey <= 'Z')
        return {ScancodeOfCharacter(static_cast<char>(VirtualKey - 'A' + 'a'), Layout), 0};
    if (VirtualKey >= '0' && VirtualKey <= '9')
        return {ScancodeOfCharacter(static_cast<char>(VirtualKey), Layout), 0};
    return PlacesOf(VirtualKey);
}

} // namespace mapgame::keys
