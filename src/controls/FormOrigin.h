// Private to the libraries: where a control lies in its form's client area,
// the one walk up the parents that the drawing control (its place in the
// window) and the form (where the pointer is, for a control) both take.
#pragma once

#include <mapgame/controls/Controls.h>

#include <cstdint>

namespace mapgame {

// The top-left corner of Control in the client area of the control at the
// top of its parents (its form), summed in 64 bits so that no position
// wraps: the positions of Control and of every parent but that top one.
// 0, 0 for the form itself, a control with no parent and nullptr.
inline void FormOrigin(const TControl* Control, int64_t& X, int64_t& Y) {
    X = 0;
    Y = 0;
    for (const TControl* C = Control; C && C->GetParent(); C = C->GetParent()) {
        X += C->GetLeft();
        Y += C->GetTop();
    }
}

} // namespace mapgame
