// The error box of an error that ends the program before its loop runs.
#pragma once

#include <string>

namespace mapgame {

// Shows the message in a box with the error icon, centred on the display,
// where a display exists (not under SDL's dummy or offscreen driver) and
// until the user dismisses it. False when no box could be shown; writes
// nothing to standard error.
bool ShowStartErrorBox(const std::string& Caption, const std::string& Message);

} // namespace mapgame
