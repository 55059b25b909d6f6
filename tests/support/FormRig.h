// A form of a test's own under SDL's dummy video driver, for the platform's
// tests: the application with every error report captured instead of
// shown, an input component with its keyboard and focus under the test's
// control, and SDL events pushed as the window system would send them. It
// knows nothing of the shipped program.
#pragma once

#include <mapgame/platform/DXInput.h>
#include <mapgame/platform/Forms.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mapgame {

// What the application showed to the user.
struct TReport {
    std::string Caption;
    std::string Message;
};

// The application and one plain form on it (Width x Height, at (0, 0), not
// shown yet), owned by the application: controls made with Form as owner
// go with it.
class TPlainFormRig {
public:
    TPlainFormRig(int32_t Width, int32_t Height);
    // Frees the form first, while the application it reports to exists.
    ~TPlainFormRig();
    TPlainFormRig(const TPlainFormRig&) = delete;
    TPlainFormRig& operator=(const TPlainFormRig&) = delete;

    // Shows the form (the drawing controls on it start their drawing
    // systems) and handles the events that follow.
    void Show();
    // Handles every waiting event (no idle step).
    void HandleWaitingEvents();
    // A new input component owned by the form, loaded (which makes the
    // form's window), its keyboard seam reading HeldKeys and its focus seam
    // Focused. Its devices are as constructed: no key is assigned.
    TDXInput* AddInput();

    std::unique_ptr<TApplication> App;
    TForm* Form = nullptr;
    std::vector<TReport> Reports;
    std::set<int32_t> HeldKeys; // SDL scancodes the inputs read as held down
    bool Focused = true;        // what the inputs' focus seam answers
};

// SDL events aimed at a form's window, queued for its message loop. False,
// with SDL's reason in SDL_GetError, when the queue refused them.
bool PushMouseButton(const TForm& Form, uint8_t Button, bool Down, int32_t X, int32_t Y,
                     uint8_t Clicks = 1);
bool PushWindowEvent(const TForm& Form, uint8_t Event, int32_t Data1 = 0, int32_t Data2 = 0);
bool PushQuit();
// A key (SDL's scancode and keycode, modifiers as SDL's KMOD_ bits) pressed
// or released, typed text (UTF-8, under 32 bytes), the wheel turned by
// Steps notches with the pointer at (X, Y), and the pointer moved there.
bool PushKey(const TForm& Form, bool Down, int32_t Scancode, int32_t Keycode, uint16_t Mod = 0,
             bool Repeat = false);
bool PushText(const TForm& Form, const std::string& Text);
bool PushWheel(const TForm& Form, int32_t Steps, int32_t X, int32_t Y, bool Flipped = false);
bool PushMotion(const TForm& Form, int32_t X, int32_t Y);

} // namespace mapgame
