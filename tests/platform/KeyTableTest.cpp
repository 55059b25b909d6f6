// The one key table, read both ways: a key event's virtual-key code and the
// keys a stored assignment polls are the same pairs.
#include "window/KeyTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace mapgame;

namespace {

TEST(KeyTable, EveryKeyReadsBackBothWays) {
    int Named = 0;
    for (int S = 0; S < SDL_NUM_SCANCODES; ++S) {
        const uint8_t VirtualKey = keys::VirtualKeyAt(static_cast<SDL_Scancode>(S));
        if (VirtualKey == 0) continue;
        ++Named;
        const std::array<int32_t, 2> Places = keys::PlacesOf(VirtualKey);
        EXPECT_TRUE(Places[0] == S || Places[1] == S)
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(S)) << " is not a place of its code "
            << int{VirtualKey};
    }
    EXPECT_GT(Named, 100);
    for (int VirtualKey = 1; VirtualKey < 256; ++VirtualKey)
        for (int32_t Place : keys::PlacesOf(static_cast<uint8_t>(VirtualKey))) {
            if (Place == 0) continue;
            EXPECT_EQ(keys::VirtualKeyAt(static_cast<SDL_Scancode>(Place)), VirtualKey)
                << SDL_GetScancodeName(static_cast<SDL_Scancode>(Place));
        }
}

TEST(KeyTable, KeysByPlaceAndCodesNamingTwoKeys) {
    struct TCase {
        uint8_t VirtualKey;
        std::array<int32_t, 2> Places;
    } Cases[] = {
        {'A', {SDL_SCANCODE_A, 0}},
        {'Z', {SDL_SCANCODE_Z, 0}},
        {'0', {SDL_SCANCODE_0, 0}},
        {'9', {SDL_SCANCODE_9, 0}},
        {0x0D, {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}},
        {0x10, {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}},
        {0x11, {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL}},
        {0x12, {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT}},
        {0x14, {SDL_SCANCODE_CAPSLOCK, 0}},
        {0x60, {SDL_SCANCODE_KP_0, 0}},
        {0x69, {SDL_SCANCODE_KP_9, 0}},
        {0x70, {SDL_SCANCODE_F1, 0}},
        {0x7B, {SDL_SCANCODE_F12, 0}},
        {0x7C, {SDL_SCANCODE_F13, 0}},
        {0x87, {SDL_SCANCODE_F24, 0}},
        {0xBA, {SDL_SCANCODE_SEMICOLON, 0}},
        {0xE2, {SDL_SCANCODE_NONUSBACKSLASH, 0}},
        {0x07, {0, 0}}, // no key
        {0x6C, {0, 0}}, // the separator key: none on SDL's keyboards
        {0x88, {0, 0}}, // past F24
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(keys::PlacesOf(C.VirtualKey), C.Places) << int{C.VirtualKey};
}

TEST(KeyTable, LettersAndDigitsGoByTheLayoutAndKeepTheirUSPlaceWithoutIt) {
    const keys::TLayout Dvorak = [](char Character) -> int32_t {
        return Character == 'h' ? SDL_SCANCODE_J : 0;
    };
    EXPECT_EQ(keys::ScancodesOf('H', Dvorak), (std::array<int32_t, 2>{SDL_SCANCODE_J, 0}));
    // A letter or digit the layout has no key for keeps its US place.
    EXPECT_EQ(keys::ScancodesOf('Q', Dvorak), (std::array<int32_t, 2>{SDL_SCANCODE_Q, 0}));
    EXPECT_EQ(keys::ScancodesOf('0', Dvorak), (std::array<int32_t, 2>{SDL_SCANCODE_0, 0}));
    EXPECT_EQ(keys::ScancodesOf('5', Dvorak), (std::array<int32_t, 2>{SDL_SCANCODE_5, 0}));
    // Every other key by its place, whatever the layout.
    EXPECT_EQ(keys::ScancodesOf(0x0D, Dvorak),
              (std::array<int32_t, 2>{SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}));
}

} // namespace
