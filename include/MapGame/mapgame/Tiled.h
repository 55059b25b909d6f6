// The 1.1 include line: the header now lives in mapgame/tiled/.
#pragma once

#include "mapgame/tiled/Tiled.h"
