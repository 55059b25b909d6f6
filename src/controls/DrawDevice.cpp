/*
 * Holds the one installed device maker; MakeDrawDevice calls it, or gives nullptr without one.
 */
#include "DrawDevice.h"

namespace mapgame {

namespace {
TDrawDeviceMaker GMaker = nullptr;
}

void SetDrawDeviceMaker(TDrawDeviceMaker Maker) {
    GMaker = Maker;
}

std::unique_ptr<TDrawDevice> MakeDrawDevice() {
    return GMaker ? GMaker() : nullptr;
}

} // namespace mapgame
