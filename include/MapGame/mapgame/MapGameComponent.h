// The 1.1 include line: the header now lives in mapgame/component/.
#pragma once

#include "mapgame/component/MapGameComponent.h"
