// The drawing control's side for the picture lists of the window system,
// private to the libraries: attaching a list that keeps surfaces on a
// control, and making its picture surfaces on the control's device.
// Programs reach none of it.
#pragma once

#include <mapgame/controls/DXDraws.h>

#include "DrawDevice.h"

#include <memory>
#include <vector>

namespace mapgame::priv {

class TDXDrawAccess {
public:
    // Registers Client with Draw: it hears of every start, restore and stop
    // of Draw's surfaces, and of Draw's end. Attaching twice counts once.
    static void AttachClient(TDXDraw& Draw, TDXDraw::TSurfaceClient* Client) {
        Draw.AttachClient(Client);
    }
    // Forgets Client; one that is not attached is ignored. The client's
    // surfaces are left alone.
    static void DetachClient(TDXDraw& Draw, TDXDraw::TSurfaceClient* Client) {
        Draw.DetachClient(Client);
    }
    // One surface per picture (in their order), all on one shared sheet of
    // Draw's device, so drawing many of them stays one batch; none while
    // Draw's drawing system does not run. The pixels are copied. Raises
    // EDirectDrawError "Surface cannot be made" on failure.
    static std::vector<std::unique_ptr<TDirectDrawSurface>>
    MakePictureSurfaces(TDXDraw& Draw, const std::vector<TSheetPicture>& Pictures) {
        return Draw.MakePictureSurfaces(Pictures);
    }
};

} // namespace mapgame::priv
