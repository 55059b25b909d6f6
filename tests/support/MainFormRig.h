// The shipped main form under SDL's dummy video driver, for tests and
// benchmarks: every error report captured instead of shown, the keyboard and
// focus seams under the caller's control; SDL events are pushed with the
// helpers of FormRig.h.
#pragma once

#include "FormRig.h"
#include "Main.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mapgame {

class TMainFormRig {
public:
    // Builds the application and the main form (not shown yet).
    TMainFormRig();
    // Frees the form first, while the application it reports to exists.
    ~TMainFormRig();
    TMainFormRig(const TMainFormRig&) = delete;
    TMainFormRig& operator=(const TMainFormRig&) = delete;

    // Shows the form, which starts the drawing system, and handles the
    // events that follows.
    void Show();
    // Handles every waiting event (no idle step, so no frame tick).
    void HandleWaitingEvents();
    // Whether presents wait for the display's refresh (the stored setting
    // does); benchmarks and soaks turn it off.
    void SetWaitVBlank(bool Wait);
    // Fills the map with a fixed pattern of values 0 .. 3.
    void FillMapWithPattern();
    // One frame tick, as the timer fires it.
    void Tick() { Form->DXTimer1Timer(Form->DXTimer1, 1); }

    std::unique_ptr<TApplication> App;
    TForm1* Form = nullptr;
    std::vector<TReport> Reports;
    std::set<int32_t> HeldKeys; // SDL scancodes held down
    int32_t KeyReads = 0;       // key-source calls
    bool Focused = true;        // what the focus seam answers
};

} // namespace mapgame
