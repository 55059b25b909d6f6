// The shipped program's main form as a test fixture, for the program's tests
// (tests/main) and those that stand on the whole program (soak, allocation).
#pragma once

#include "MainFormRig.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mapgame {

// The main form rig as a test fixture. Message boxes are never shown:
// reports go to Reports, and the box itself is injected to fail.
class TMainFormTest : public testing::Test, protected TMainFormRig {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the form, which starts the drawing system; the test fails when
    // that reports or raises anything.
    void Start();
    // The frame the map paints with offsets 0: for each cell its picture at
    // the cell's top-left corner, the rest black.
    TImage ExpectedFrameAtOrigin() const;
    // Counts DrawItem calls from now on (still drawing the pictures).
    void CountDraws();

    static constexpr int32_t kDrawsPerPaint = 216; // 18 x 12 cells of the main form

    int32_t Draws = 0; // DrawItem calls once CountDraws was called
};

} // namespace mapgame
