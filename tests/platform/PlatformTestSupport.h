// Shared pieces of the platform tests: pictures read back as pixels, and a
// fixture that builds the main form under SDL's dummy video driver with the
// input seams under the test's control and every error report captured.
#pragma once

#include "Main.h"
#include "platform/Faults.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// The states that are on, as "0 3 ", or "none", for failure messages.
std::string StatesText(const TDXInputStates& States);

// What the application showed to the user.
struct TReport {
    std::string Caption;
    std::string Message;
};

// An application with the main form built (not shown yet). Message boxes are
// never shown: reports go to Reports, and the box itself is injected to fail.
class TMainFormTest : public testing::Test {
protected:
    TMainFormTest();
    ~TMainFormTest() override;
    void SetUp() override;
    void TearDown() override;

    // Shows the form, which starts the drawing system; the test fails when
    // that reports or raises anything.
    void Start();
    // Handles every waiting event (no idle step, so no frame tick).
    void HandleWaitingEvents();
    // Fills the map with a fixed pattern of values 0 .. 3.
    void FillMapWithPattern();
    // The frame the map paints with offsets 0: for each cell its picture at
    // the cell's top-left corner, the rest black.
    TImage ExpectedFrameAtOrigin() const;
    // Counts DrawItem calls from now on (still drawing the pictures).
    void CountDraws();
    // One frame tick, as the timer fires it.
    void Tick() { Form->DXTimer1Timer(Form->DXTimer1, 1); }

    static constexpr int32_t kDrawsPerPaint = 216; // 18 x 12 cells of the main form

    std::unique_ptr<TApplication> App;
    TForm1* Form = nullptr;
    std::vector<TReport> Reports;
    std::set<int32_t> HeldKeys; // SDL scancodes held down
    int32_t KeyReads = 0;       // key-source calls
    bool Focused = true;        // what the focus seam answers
    int32_t Draws = 0;          // DrawItem calls once CountDraws was called
};
