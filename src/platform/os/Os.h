// Private to the platform: the window system's seam to the operating system
// it runs on, one of the two system seams (the other is the file calls',
// src/controls/os). Exactly one file implements it in a build (OsLinux.cpp,
// OsWindows.cpp or OsBrowser.cpp, chosen by the build); no source outside
// the two seams names a system. Adding a system: README.md here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

struct SDL_Window;

namespace mapgame::os {

// The name the program was started by (its argv[0] as given, so a symbolic
// link keeps its own name); the executable's path when the system does not
// tell that; empty when it tells neither.
std::string StartName();
// The last part of Path (UTF-8), as the system splits paths.
std::string FileName(const std::string& Path);

// Opens a file for reading in binary mode, its name as the system spells
// it; nullptr with errno set when it cannot.
std::FILE* OpenForReading(const std::filesystem::path& Path);
// Where the system keeps the default font (DejaVu Sans, from Debian's
// fonts-dejavu-core), or nullptr where it has none: the built-in copy is
// used then.
const char* SystemDefaultFont();

// Shows SDL's error box, centred on Parent (nullptr: on the display), and
// waits until it is dismissed. Where the system has termination requests
// (SIGINT, SIGTERM) one also ends the wait: the box goes, and the request is
// left to the message loop. False when no box could be shown.
bool ShowModalErrorBox(const std::string& Caption, const std::string& Message, SDL_Window* Parent);
// True once a termination request (SIGINT, SIGTERM) has come, from the
// first window made on; false for ever where the system sends none. Once it
// is true no box is shown any more (ShowModalErrorBox answers false at
// once), so that nothing holds up the end of the program.
bool TerminationRequested();

// What a window needs on this system: hints set before SDL's video starts,
// the flags to try first when making a window (the window is made without
// them when SDL refuses), and what to do once it is made and once shown.
void PrepareVideo();
uint32_t PreferredWindowFlags();
// Where the system has termination requests, the first call starts
// watching for them (see TerminationRequested).
void WindowMade(uint32_t WindowID);
void WindowShown();

// True where the system itself runs the loop a frame per display refresh,
// so that presents need not wait for one (and a swap interval would retime
// the frames).
bool PacesFrames();
// Calls OpenGL's glFlush, as SDL_GL_GetProcAddress gave it, with the
// system's calling convention for OpenGL.
void CallGLFlush(void* Flush);
// Calls OpenGL's glGetString (as SDL_GL_GetProcAddress gave it) for Name,
// in the context current; nullptr when OpenGL answers none.
const char* CallGLGetString(void* GetString, unsigned Name);
// True where drawing always goes through SDL's renderer (the browser's
// canvas), whatever the machine's renderer is.
bool KeepsRenderer();

// What libraries write to standard error (file descriptor 2) between
// BeginErrorCapture and EndErrorCapture, such as a picture decoder's
// warnings, taken instead of shown. Where the system cannot, nothing is
// captured and the output goes on as before.
struct TErrorCapture {
    int Saved = -1; // the standard error put back at the end
    int File = -1;  // where the output goes meanwhile
};
TErrorCapture BeginErrorCapture();
// Ends the capture, putting standard error back, and gives what was
// written meanwhile (its first 64 KiB).
std::string EndErrorCapture(TErrorCapture& Capture);

// One pass of the message loop: handles the events waiting, then runs the
// idle step once; with Block it then waits for the next event as long as the
// idle step allows. Running is false once the application is terminated;
// Wait is what the idle step asked for (milliseconds, -1: as long as it
// likes).
struct TLoopPass {
    bool Running = true;
    int32_t Wait = 0;
};
using TLoopStep = std::function<TLoopPass(bool Block)>;
// Runs Step until it stops running: on the desktop a plain loop that
// returns then; in the browser from its frame callback, a pass a frame, and
// the call does not return (the page goes on without the caller's return).
void RunLoop(TLoopStep Step);

} // namespace mapgame::os
