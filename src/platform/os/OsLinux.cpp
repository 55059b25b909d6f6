// The operating-system seam on Linux (and other POSIX desktops with /proc):
// the start name from /proc, the error box shown from a thread of its own
// so that SIGINT and SIGTERM still end the program while it is up, and the
// plain message loop.
#include "Os.h"

#include <SDL.h>

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace mapgame::os {

namespace {

// The processes whose parent is this one, from /proc.
std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> Children;
    const pid_t Self = getpid();
    DIR* Dir = opendir("/proc");
    if (!Dir) return Children;
    while (dirent* Entry = readdir(Dir)) {
        if (!std::isdigit(static_cast<unsigned char>(Entry->d_name[0]))) continue;
        char Path[300];
        std::snprintf(Path, sizeof Path, "/proc/%s/stat", Entry->d_name);
        FILE* Stat = std::fopen(Path, "r");
        if (!Stat) continue;
        char Line[512];
        const bool Read = std::fgets(Line, sizeof Line, Stat) != nullptr;
        std::fclose(Stat);
        // "pid (name) state ppid ...": the name may hold anything but the
        // last closing parenthesis.
        const char* Close = Read ? std::strrchr(Line, ')') : nullptr;
        char State = 0;
        long Parent = 0;
        if (Close && std::sscanf(Close + 1, " %c %ld", &State, &Parent) == 2 && Parent == Self)
            Children.push_back(static_cast<pid_t>(std::atol(Entry->d_name)));
    }
    closedir(Dir);
    return Children;
}

// A termination request (SIGINT, SIGTERM) that came while a box was up.
// The handlers that were there before (SDL's, which queue a quit event)
// still hear of it.
volatile std::sig_atomic_t GTerminationRequest = 0;
struct sigaction GPreviousInt {
}, GPreviousTerm{};

void NoteTerminationRequest(int Signal, siginfo_t* Info, void* Context) {
    GTerminationRequest = Signal;
    const struct sigaction& Previous = Signal == SIGINT ? GPreviousInt : GPreviousTerm;
    if (Previous.sa_flags & SA_SIGINFO) {
        if (Previous.sa_sigaction) Previous.sa_sigaction(Signal, Info, Context);
    } else if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN) {
        Previous.sa_handler(Signal);
    }
}

// A termination request once one came, for the rest of the program's life.
// Watched from the first window on, in front of the handlers there were
// (SDL's, which queue the quit event that wakes the message loop): they
// still hear of it. Where there were none the request ends the program at
// once, as it did before; where it was ignored it still is.
volatile std::sig_atomic_t GTerminating = 0;
struct sigaction GWatchedInt {
}, GWatchedTerm{};

void NoteTermination(int Signal, siginfo_t* Info, void* Context) {
    GTerminating = Signal;
    const struct sigaction& Previous = Signal == SIGINT ? GWatchedInt : GWatchedTerm;
    if (Previous.sa_flags & SA_SIGINFO) {
        if (Previous.sa_sigaction) Previous.sa_sigaction(Signal, Info, Context);
    } else if (Previous.sa_handler == SIG_DFL) {
        signal(Signal, SIG_DFL);
        raise(Signal);
    } else if (Previous.sa_handler != SIG_IGN) {
        Previous.sa_handler(Signal);
    }
}

void WatchTermination(int Signal, struct sigaction& Previous) {
    struct sigaction Current {};
    if (sigaction(Signal, nullptr, &Current) != 0) return;
    if (!(Current.sa_flags & SA_SIGINFO) && Current.sa_handler == SIG_IGN) return;
    struct sigaction Note {};
    Note.sa_sigaction = NoteTermination;
    Note.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&Note.sa_mask);
    sigaction(Signal, &Note, &Previous);
}

// The thread showing a box, while it does, and the process it runs in. A
// process forked from that thread (SDL's box on X11) dies with this one,
// even when this one is killed outright.
std::atomic<bool> GBoxShowing{false};
pthread_t GBoxThread{};
pid_t GBoxParent = 0;

void BoxChildDiesWithParent() {
    if (!GBoxShowing || !pthread_equal(pthread_self(), GBoxThread)) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != GBoxParent) _exit(1); // the parent is gone already
}

// Shows SDL's message box and waits for it to be dismissed, or for a
// termination request: then the box (a child process on X11) is killed and
// the request is left to the message loop. False when no box could be
// shown.
bool ShowBoxUntilDismissedOrTerminated(const std::string& Caption, const std::string& Message,
                                       SDL_Window* Parent) {
    const std::vector<pid_t> Before = ChildProcesses();
    // Shared with the thread that shows the box, which may outlive the call.
    struct TBox {
        std::string Caption, Message;
        SDL_Window* Parent;
        std::atomic<int> Result{1}; // 1 while the box is up, then 0 or -1
    };
    auto State = std::make_shared<TBox>();
    State->Caption = Caption;
    State->Message = Message;
    State->Parent = Parent;
    std::atomic<int>& Result = State->Result;
    std::thread Box;
    try {
        static std::once_flag AtFork;
        std::call_once(AtFork, [] { pthread_atfork(nullptr, nullptr, BoxChildDiesWithParent); });
        Box = std::thread([State] {
            GBoxThread = pthread_self();
            GBoxParent = getpid();
            GBoxShowing = true;
            State->Result = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, State->Caption.c_str(),
                                                     State->Message.c_str(), State->Parent) == 0
                                ? 0
                                : -1;
            GBoxShowing = false;
        });
    } catch (const std::system_error&) {
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Caption.c_str(), Message.c_str(),
                                        Parent) == 0;
    }
    GTerminationRequest = 0;
    struct sigaction Note {};
    Note.sa_sigaction = NoteTerminationRequest;
    Note.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&Note.sa_mask);
    sigaction(SIGINT, &Note, &GPreviousInt);
    sigaction(SIGTERM, &Note, &GPreviousTerm);

    // A request that came just before this box's own handlers were in
    // place was noted by the watch.
    while (Result == 1 && !GTerminationRequest && !GTerminating)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int Request = GTerminationRequest ? GTerminationRequest : GTerminating;
    if (Request) {
        // The box's own processes go; SDL's wait for them then ends.
        for (int Wait = 0; Result == 1 && Wait < 500; ++Wait) {
            for (pid_t Child : ChildProcesses())
                if (std::find(Before.begin(), Before.end(), Child) == Before.end())
                    kill(Child, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    sigaction(SIGINT, &GPreviousInt, nullptr);
    sigaction(SIGTERM, &GPreviousTerm, nullptr);
    if (Result == 1)
        Box.detach(); // a box shown without a process of its own: the program ends anyway
    else
        Box.join();
    const struct sigaction& Previous = Request == SIGINT ? GPreviousInt : GPreviousTerm;
    if (Request && !(Previous.sa_flags & SA_SIGINFO) && Previous.sa_handler == SIG_DFL)
        raise(Request); // nobody turns the request into a quit event
    return Request || Result == 0;
}

} // namespace

bool ShowModalErrorBox(const std::string& Caption, const std::string& Message, SDL_Window* Parent) {
    if (GTerminating) return false;
    return ShowBoxUntilDismissedOrTerminated(Caption, Message, Parent);
}

bool TerminationRequested() {
    return GTerminating != 0;
}

std::string StartName() {
    std::ifstream CommandLine("/proc/self/cmdline", std::ios::binary);
    std::string First;
    if (CommandLine && std::getline(CommandLine, First, '\0') && !First.empty()) return First;
    std::error_code Error;
    auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
    return Error ? std::string() : Path.string();
}

std::string FileName(const std::string& Path) {
    return std::filesystem::path(Path).filename().string();
}

void PrepareVideo() {}

uint32_t PreferredWindowFlags() {
    // Made ready for OpenGL, so that a renderer started on the window later
    // need not replace it with another one.
    return SDL_WINDOW_OPENGL;
}

void WindowMade(uint32_t) {
    static std::once_flag Watch;
    std::call_once(Watch, [] {
        WatchTermination(SIGINT, GWatchedInt);
        WatchTermination(SIGTERM, GWatchedTerm);
    });
}
void WindowShown() {}

bool PacesFrames() {
    return false;
}

void CallGLFlush(void* Flush) {
    reinterpret_cast<void (*)()>(Flush)();
}

const char* CallGLGetString(void* GetString, unsigned Name) {
    const auto* Text = reinterpret_cast<const unsigned char* (*)(unsigned)>(GetString)(Name);
    return reinterpret_cast<const char*>(Text);
}

bool KeepsRenderer() {
    return false;
}

TErrorCapture BeginErrorCapture() {
    std::fflush(stderr);
    const int File = memfd_create("mapgame-stderr", MFD_CLOEXEC);
    if (File < 0) return {};
    const int Saved = dup(STDERR_FILENO);
    if (Saved < 0 || dup2(File, STDERR_FILENO) < 0) {
        if (Saved >= 0) close(Saved);
        close(File);
        return {};
    }
    return {Saved, File};
}

std::string EndErrorCapture(TErrorCapture& Capture) {
    if (Capture.File < 0) return {};
    std::fflush(stderr);
    dup2(Capture.Saved, STDERR_FILENO);
    close(Capture.Saved);
    std::string Text;
    char Buffer[4096];
    ssize_t Got = 0;
    lseek(Capture.File, 0, SEEK_SET);
    while (Text.size() < 65536 && (Got = read(Capture.File, Buffer, sizeof Buffer)) > 0)
        Text.append(Buffer, static_cast<std::size_t>(Got));
    close(Capture.File);
    Capture = {};
    return Text.substr(0, 65536);
}

void RunLoop(TLoopStep Step) {
    while (Step(true).Running) {
    }
}

std::FILE* OpenForReading(const std::filesystem::path& Path) {
    return std::fopen(Path.c_str(), "rb");
}

const char* SystemDefaultFont() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

} // namespace mapgame::os
