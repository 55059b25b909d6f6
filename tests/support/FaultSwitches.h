// The switches that make chosen platform steps fail in a test program
// (Faults.cpp, linked into every test program that runs the platform): the
// platform's steps then fail as if SDL had refused them.
#pragma once

#include "Faults.h"

namespace mapgame {

void SetFault(TFault Fault, bool Active);
void ClearFaults();

} // namespace mapgame
