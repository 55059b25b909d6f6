// A drawing device of the tests' own (the controls' DrawDevice.h) that
// draws nothing and records every call reaching it, so that the controls'
// clipping, flips and surfaces can be tested with no window system and no
// SDL. Installed as the device maker, it is what every drawing control
// made afterwards opens; the calls of all of them go to one log.
#pragma once

#include "DrawDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

// One call that reached a recording device.
struct TRecordedCall {
    std::string What; // the call's name: "Fill", "Copy", "Present", ...
    TDeviceRect Src{}, Dst{};
    TColor Color = 0;
    bool Blend = false;
    uint8_t Flip = 0;
    bool Wait = false;
    std::string Text;
    const TPictureSheet* Sheet = nullptr;
    TSurfacePlace Place{}; // a present's: where its placer said the surface shows
};

// What the recording devices do and have been asked.
struct TRecording {
    std::vector<TRecordedCall> Calls;
    // The step whose call fails next (TDeviceStep::None: none).
    TDeviceStep FailAt = TDeviceStep::None;
    // The size each picture gets on a sheet when it has no pixels of its own
    // (by index; past the end, 8 x 8).
    std::vector<TDeviceRect> PictureSizes;
    // Surfaces made report their contents lost from the next present on.
    bool LoseSurfaces = false;

    // The calls named What, in order.
    std::vector<TRecordedCall> Named(const std::string& What) const;
    void Clear() { Calls.clear(); }
};

// Installs the recording device maker; every device made records into
// Recording (not owned, alive while devices are made and used).
void InstallRecordingDevice(TRecording& Recording);
// The devices go back to none (drawing controls stay models).
void UninstallRecordingDevice();

} // namespace mapgame
