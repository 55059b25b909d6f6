// MapGame: a scrolling tile-map component and the small application layer it
// runs on. Everything is in namespace mapgame.
//
//   TMapGame              the map component: cells, scrolling, painting
//                         through events, mouse selection
//   TApplication, TForm   the application, its message loop, its windows
//   RunApplication<T>()   a program's whole entry: builds form T, runs it
//   TDXDraw               the drawing control TMapGame is built on
//   TDXImageList          pictures drawn onto a TDXDraw's surface
//   TDXInput              keyboard and joystick as input states
//   TDXTimer              the frame timer, ticking from the loop's idle time
//   Exception and others  errors, raised with the message the user sees
#pragma once

#include "mapgame/component/Arithmetic.h"
#include "mapgame/controls/Classes.h"
#include "mapgame/controls/Controls.h"
#include "mapgame/platform/DXClass.h"
#include "mapgame/controls/DXDraws.h"
#include "mapgame/platform/DXImageList.h"
#include "mapgame/platform/DXInput.h"
#include "mapgame/platform/Forms.h"
#include "mapgame/component/MapGameComponent.h"
#include "mapgame/controls/SysUtils.h"
