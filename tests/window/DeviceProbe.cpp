// The shipped program's main form, which also prints "Device NAME" on
// standard output (flushed at once) when its map's drawing system has
// started, NAME being the device that draws ("surface" or "renderer").
#include "Main.h"

#include <cstdio>

using namespace mapgame;

namespace {

class TDeviceProbeForm : public TForm1 {
public:
    explicit TDeviceProbeForm(TComponent* AOwner) : TForm1(AOwner) {
        MapGame1->OnInitialize = [this](TComponent*) {
            std::printf("Device %s\n", MapGame1->GetDrawingDevice().c_str());
            std::fflush(stdout);
        };
    }
};

} // namespace

int main() {
    return RunApplication<TDeviceProbeForm>();
}
