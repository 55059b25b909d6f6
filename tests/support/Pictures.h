// Shared pieces of the platform and program tests: pictures read back as
// pixels, the reference pictures under assets/, and the fault switches. No
// form of the shipped program (MainFormFixture.h has that).
#pragma once

#include "FaultSwitches.h"

#include <mapgame/controls/DXDraws.h>
#include <mapgame/platform/DXImageList.h>
#include <mapgame/platform/DXInput.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mapgame {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kMagenta = 0xFFFF00FFu;

// An image as 0xAARRGGBB values, row by row.
struct TImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;

    uint32_t At(int32_t X, int32_t Y) const {
        return Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(X)];
    }
    uint32_t& At(int32_t X, int32_t Y) {
        return Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(X)];
    }
};

// A W x H image of one colour.
TImage SolidImage(int32_t Width, int32_t Height, uint32_t Color);
// Source as a pattern drawn with the flips H, V and D: the diagonal flip
// (x and y swapped) first, then the horizontal and the vertical one.
TImage Oriented(const TImage& Source, bool H, bool V, bool D);
// Pastes Source onto Dest with its top-left corner at (X, Y), clipped.
void Paste(TImage& Dest, const TImage& Source, int32_t X, int32_t Y);
// The surface's pixels; fails the test when they cannot be read.
TImage ReadBack(const TDirectDrawSurface& Surface);
// A picture of the program, decoded from its file under assets/.
const TImage& Picture(int32_t Index);
// How many pixels of A and B differ (images of different sizes: all).
std::size_t DifferingPixels(const TImage& A, const TImage& B);
// True when every pixel of the image is Color.
bool AllPixels(const TImage& Image, uint32_t Color);
// What the form's whole window shows now, as 0xAARRGGBB pixels.
TImage WindowPixels(const TForm& Form);
// Control's part of its form's window as last presented.
TImage WindowPixels(const TForm& Form, const TControl& Control);

// The states that are on, as "0 3 ", or "none", for failure messages.
std::string StatesText(const TDXInputStates& States);

} // namespace mapgame
