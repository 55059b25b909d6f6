// A map on a form of the test's own, for the platform's drawing tests: a
// 536 x 348 form with a map over all of it (40 x 40 cells of 32 x 32
// pixels, presents waiting for the refresh) and a picture list holding the
// six pictures under assets/ (0.bmp to 5.bmp), each cell drawn as its
// value's picture. It knows nothing of the shipped program.
#pragma once

#include "FormRig.h"
#include "Pictures.h"

#include <mapgame/component/MapGameComponent.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace mapgame {

// Message boxes are never shown: reports go to Reports, and the box itself
// is injected to fail.
class TMapFormTest : public testing::Test, protected TPlainFormRig {
protected:
    TMapFormTest();
    void SetUp() override;
    void TearDown() override;

    // Shows the form, which starts the drawing system; the test fails when
    // that reports or raises anything.
    void Start();
    // Draws Item's picture at (X, Y) of the map's surface, as the map's
    // DrawItem does for a cell.
    void DrawItem(int32_t X, int32_t Y, int32_t Item);
    // Fills the map with a fixed pattern of values 0 .. 3.
    void FillMapWithPattern();
    // The frame the map paints with offsets 0: for each cell its picture at
    // the cell's top-left corner, the rest black.
    TImage ExpectedFrameAtOrigin() const;
    // Counts DrawItem calls from now on (still drawing the pictures).
    void CountDraws();

    static constexpr int32_t kPictures = 6;

    TMapGame* Map = nullptr;        // owned by the form
    TDXImageList* Images = nullptr; // owned by the form
    int32_t Draws = 0;              // DrawItem calls once CountDraws was called
};

} // namespace mapgame
