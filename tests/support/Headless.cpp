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
#ifdef _WIN32
        // There, a variable set to nothing is removed.
        _putenv_s("DISPLAY", "");
        _putenv_s("WAYLAND_DISPLAY", "");
        _putenv_s("SDL_VIDEODRIVER", "dummy");
#else
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
#endif
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
};

[[maybe_unused]] testing::Environment* const GEnvironment =
    testing::AddGlobalTestEnvironment(new THeadlessEnvironment);

} // namespace
