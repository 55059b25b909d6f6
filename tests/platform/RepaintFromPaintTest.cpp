// A control that asks for its own repaint from its paint (Repaint or
// Invalidate from a map's DrawItem, Invalidate from a control's Paint): each
// request is painted at the loop's next pass, and the loop goes on with its
// timers, input and close requests meanwhile.
#include "FaultSwitches.h"
#include "FormRig.h"

#include <MapGame.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

using namespace mapgame;

namespace {

struct TSelfInvalidating : TControl {
    using TControl::TControl;
    void Paint() override {
        ++Paints;
        Invalidate();
    }
    int Paints = 0;
};

TEST(RepaintFromPaint, IsPaintedAtTheNextPassAndTheLoopGoesOn) {
    struct TCase {
        const char* What;
        // Puts a control on the form that asks for its repaint when it
        // paints; returns its paint count.
        std::function<const int*(TForm&)> Make;
    };
    const TCase Cases[] = {
        {"Repaint from DrawItem",
         [](TForm& Form) {
             auto* Map = new TMapGame(&Form);
             Map->SetParent(&Form);
             Map->SetBounds(0, 0, 64, 64);
             static int Paints;
             Paints = 0;
             Map->DrawItem = [Map](int32_t, int32_t, int32_t, int32_t, int32_t) {
                 ++Paints;
                 Map->Repaint();
             };
             return &Paints;
         }},
        {"Invalidate from DrawItem",
         [](TForm& Form) {
             auto* Map = new TMapGame(&Form);
             Map->SetParent(&Form);
             Map->SetBounds(0, 0, 64, 64);
             Map->SetExactView(true);
             static int Paints;
             Paints = 0;
             Map->DrawItem = [Map](int32_t, int32_t, int32_t, int32_t, int32_t) {
                 ++Paints;
                 Map->Invalidate();
             };
             return &Paints;
         }},
        {"Invalidate from Paint",
         [](TForm& Form) {
             auto* Control = new TSelfInvalidating(&Form);
             Control->SetParent(&Form);
             Control->SetBounds(0, 0, 64, 64);
             return &Control->Paints;
         }},
    };
    for (const TCase& C : Cases) {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        TPlainFormRig Rig(64, 64);
        const int* Paints = C.Make(*Rig.Form);
        int Ticks = 0, PaintsAtTick3 = 0;
        bool KeySeen = false;
        Rig.Form->OnKeyDown = [&](TComponent*, uint16_t, TShiftState, bool) { KeySeen = true; };
        auto* Timer = new TDXTimer(Rig.Form);
        Timer->SetInterval(0);
        Timer->SetActiveOnly(false);
        Timer->OnTimer = [&](TComponent*, int32_t) {
            ++Ticks;
            if (Ticks == 1) {
                for (int32_t I = 0; I < Rig.Form->GetControlCount(); ++I)
                    Rig.Form->GetControl(I)->Invalidate();
            }
            if (Ticks == 3) {
                PaintsAtTick3 = *Paints;
                EXPECT_TRUE(PushKey(*Rig.Form, true, SDL_SCANCODE_A, SDLK_a)) << SDL_GetError();
            }
            if (Ticks == 20) {
                ASSERT_TRUE(PushQuit()) << SDL_GetError();
            }
        };
        // A loop that never came back would end the test by its time limit.
        Rig.App->Run();
        EXPECT_TRUE(Rig.App->Terminated()) << C.What;
        EXPECT_GE(Ticks, 20) << C.What;
        EXPECT_TRUE(KeySeen) << C.What << ": a key pressed meanwhile was not seen";
        EXPECT_GT(*Paints, PaintsAtTick3) << C.What << ": the repaints stopped";
        EXPECT_TRUE(Rig.Reports.empty()) << C.What << ": " << Rig.Reports.front().Message;
        ClearFaults();
    }
}

} // namespace
