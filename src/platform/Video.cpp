/*
 * Sends SDL's log output to LogLine and starts and stops SDL's video subsystem; StartVideo sets up
 * the routing before init, so messages from init are logged as well.
 */
#include "Video.h"

#include <mapgame/controls/SysUtils.h>

#include <string>

namespace mapgame {

namespace {
void ToLog(void*, int, SDL_LogPriority, const char* Message) {
    // The category and priority are ignored; a null message logs as the prefix alone.
    LogLine(std::string("SDL: ") + (Message ? Message : ""));
}
} // namespace

void RouteSdlLog() {
    SDL_LogSetOutputFunction(&ToLog, nullptr);
}

bool StartVideo() {
    RouteSdlLog();
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void StopVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace mapgame
