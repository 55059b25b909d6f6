// TRect on its own: its width and height, wrapping around at 32 bits as
// the rest of the library's coordinates do.
#include <mapgame/controls/DXDraws.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace mapgame {
namespace {

TEST(RectTest, WidthAndHeightWrapAroundAt32Bits) {
    struct TCase {
        TRect R;
        int32_t Width, Height;
    } Cases[] = {
        {{0, 0, 16, 8}, 16, 8},
        {{5, 7, 3, 2}, -2, -5},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, -1, -1},
        {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, 1, 1},
        {{-10, -1, INT32_MAX, INT32_MAX}, INT32_MIN + 9, INT32_MIN},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(C.R.Width(), C.Width) << C.R.Left << " to " << C.R.Right;
        EXPECT_EQ(C.R.Height(), C.Height) << C.R.Top << " to " << C.R.Bottom;
    }
}

} // namespace
} // namespace mapgame
