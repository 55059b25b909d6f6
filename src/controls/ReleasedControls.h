// Controls released by TControl::Release, waiting to be destroyed.
#pragma once

namespace mapgame {

// Destroys every control released so far and still alive, first released
// first; those released meanwhile (by a destructor) wait for the next call.
// The application's loop calls it at each pass and when it ends.
void DestroyReleasedControls();

} // namespace mapgame
