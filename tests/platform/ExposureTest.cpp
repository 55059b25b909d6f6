// An exposure marks the screen for presenting again: unchanged frames are
// not presented twice, so without it an uncovered window would keep the
// pixels another window left on it.
#include "Pictures.h"

using namespace mapgame;

namespace {

// What the form's window shows now, as 0xAARRGGBB pixels.
TImage WindowPixels(const TForm& Form) {
    TImage Image;
    SDL_Surface* Screen = SDL_GetWindowSurface(SDL_GetWindowFromID(Form.GetWindowID()));
    EXPECT_NE(Screen, nullptr) << SDL_GetError();
    if (!Screen) return Image;
    SDL_Surface* Copy = SDL_ConvertSurfaceFormat(Screen, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_NE(Copy, nullptr) << SDL_GetError();
    if (!Copy) return Image;
    Image.Width = Copy->w;
    Image.Height = Copy->h;
    for (int32_t Y = 0; Y < Copy->h; ++Y) {
        const auto* Row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(Copy->pixels) +
                                              static_cast<std::ptrdiff_t>(Y) * Copy->pitch);
        Image.Pixels.insert(Image.Pixels.end(), Row, Row + Copy->w);
    }
    SDL_FreeSurface(Copy);
    return Image;
}

// Another window's pixels over the whole of this one.
void Cover(const TForm& Form) {
    SDL_Surface* Screen = SDL_GetWindowSurface(SDL_GetWindowFromID(Form.GetWindowID()));
    ASSERT_NE(Screen, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_FillRect(Screen, nullptr, SDL_MapRGB(Screen->format, 0x12, 0x34, 0x56)), 0)
        << SDL_GetError();
}

using TExposureTest = TMainFormTest;

TEST_F(TExposureTest, AnUncoveredWindowShowsTheFrameAgain) {
    Start();
    Tick();
    const TImage Frame = ExpectedFrameAtOrigin();
    ASSERT_EQ(DifferingPixels(WindowPixels(*Form), Frame), 0u) << "the first frame";

    Cover(*Form);
    ASSERT_TRUE(PushWindowEvent(*Form, SDL_WINDOWEVENT_EXPOSED)) << SDL_GetError();
    HandleWaitingEvents();
    Tick(); // the same frame as before
    EXPECT_EQ(DifferingPixels(WindowPixels(*Form), Frame), 0u)
        << "pixels left from the window that covered this one";
    EXPECT_TRUE(Reports.empty());
}

} // namespace
