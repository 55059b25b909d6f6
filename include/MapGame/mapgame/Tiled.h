// The 1.1 include line: the Tiled reader (mapgame/tiled/, library
// MapGame::Tiled) and its drawer (mapgame/tileddraw/, library
// MapGame::TiledDraw).
#pragma once

#include "mapgame/tiled/Tiled.h"
#include "mapgame/tileddraw/TiledDraw.h"
