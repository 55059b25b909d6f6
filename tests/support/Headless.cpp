// Linked into every test program that runs the platform without a display:
// SDL's dummy video driver, no real display, and joystick events even though
// no window ever has the keyboard focus.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class THeadlessEnvironment : public testing::Environment {
public:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
};

[[maybe_unused]] testing::Environment* const GEnvironment =
    testing::AddGlobalTestEnvironment(new THeadlessEnvironment);

} // namespace
