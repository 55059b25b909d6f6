// The 1.1 include line: the header now lives in mapgame/platform/.
#pragma once

#include "mapgame/platform/DXClass.h"
