// The main form's stored settings: everything the program is configured by.
// TForm1 applies them through the components' setters as it is built.
#pragma once

#include <MapGame.h>

#include <array>
#include <cstdint>

// The form's own settings. Its window is sized by its client area (the
// client area the stored outer size gave on the system it was designed on);
// the stored outer size, font and pixels per inch are left out, as nothing
// would read them.
struct TStoredForm {
    const char* Caption;
    int32_t Left, Top;
    int32_t ClientWidth, ClientHeight;
    bool Sizeable;
    mapgame::TColor Color;
};

struct TStoredMapGame {
    int32_t Left, Top, Width, Height;
    mapgame::TAlign Align;
    mapgame::TColor Color;
    bool AutoInitialize, AutoSize;
    int32_t SurfaceWidth, SurfaceHeight;
    mapgame::TDXDrawDisplay Display;
    mapgame::TDXDrawOptions Options;
    int32_t MapWidth, MapHeight, ItemWidth, ItemHeight;
    const char* FileMask;
};

struct TStoredPicture {
    const char* Name; // also the name of the embedded picture file
    int32_t PatternWidth, PatternHeight, SkipWidth, SkipHeight;
    bool SystemMemory, Transparent;
    mapgame::TColor TransparentColor;
};

struct TStoredInput {
    bool ActiveOnly, UseDirectInput;
    mapgame::TKeyboard Keyboard;
    mapgame::TJoystick Joystick;
    mapgame::TMouse Mouse;
};

struct TStoredTimer {
    bool ActiveOnly, Enabled;
    int32_t Interval;
};

struct TStoredForm1 {
    TStoredForm Form1;
    TStoredMapGame MapGame1;
    std::array<TStoredPicture, 6> DXImageList1;
    TStoredInput DXInput1;
    TStoredTimer DXTimer1;
};

const TStoredForm1& Form1Settings();
