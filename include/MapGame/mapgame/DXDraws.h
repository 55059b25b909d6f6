// The 1.1 include line: the header now lives in mapgame/controls/.
#pragma once

#include "mapgame/controls/DXDraws.h"
#include "mapgame/platform/DXImageList.h"
