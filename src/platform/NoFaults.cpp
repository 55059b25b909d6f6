// The library's answer for every step a test could make fail, in a build
// with the fault seam (MAPGAME_FAULT_SEAMS): none fails. Alone in its file,
// so that a test program's own answer replaces it.
#include "Faults.h"

namespace mapgame {

bool FaultActive(TFault) {
    return false;
}

} // namespace mapgame
