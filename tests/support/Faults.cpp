// The fault switches of the test programs: their FaultActive replaces the
// platform library's (which answers false) at link time, being in an object
// file of the program itself.
#include "FaultSwitches.h"

#include <array>
#include <cstddef>

namespace mapgame {

namespace {
std::array<bool, static_cast<std::size_t>(TFault::Count)> GFaults{};
}

bool FaultActive(TFault Fault) {
    return GFaults[static_cast<std::size_t>(Fault)];
}
void SetFault(TFault Fault, bool Active) {
    GFaults[static_cast<std::size_t>(Fault)] = Active;
}
void ClearFaults() {
    GFaults.fill(false);
}

} // namespace mapgame
