// Watches a window's pixels through the X server's shared memory and prints,
// one a line, the time in milliseconds at which each change became visible.
// Polls every half millisecond for the given seconds.
//
// Usage: step_probe WINDOW_ID SECONDS
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: step_probe WINDOW_ID SECONDS\n");
        return 2;
    }
    Display* D = XOpenDisplay(nullptr);
    if (!D || !XShmQueryExtension(D)) {
        std::fprintf(stderr, "step_probe: no display with shared memory\n");
        return 1;
    }
    Window W = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes A{};
    if (!XGetWindowAttributes(D, W, &A)) return 1;
    // A band across the pictures of a row of cells near the window's middle
    // (cells of 32 pixels, pictures in their top 16): every step changes it.
    const int BandH = 8;
    const int BandY = std::min(A.height / 2 / 32 * 32 + 4, A.height - BandH);
    XShmSegmentInfo Shm{};
    XImage* Image = XShmCreateImage(D, A.visual, static_cast<unsigned>(A.depth), ZPixmap, nullptr,
                                    &Shm, static_cast<unsigned>(A.width), BandH);
    if (!Image) return 1;
    Shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(Image->bytes_per_line) * BandH, IPC_CREAT | 0600);
    Shm.shmaddr = Image->data = static_cast<char*>(shmat(Shm.shmid, nullptr, 0));
    Shm.readOnly = False;
    XShmAttach(D, &Shm);
    shmctl(Shm.shmid, IPC_RMID, nullptr);
    const std::size_t Bytes = static_cast<std::size_t>(Image->bytes_per_line) * BandH;
    std::vector<char> Last(Bytes);
    using Clock = std::chrono::steady_clock;
    const auto Start = Clock::now();
    const auto End = Start + std::chrono::duration<double>(std::atof(argv[2]));
    bool First = true;
    while (Clock::now() < End) {
        if (XShmGetImage(D, W, Image, 0, BandY, AllPlanes)) {
            if (First || std::memcmp(Last.data(), Image->data, Bytes) != 0) {
                if (!First)
                    std::printf(
                        "%.3f\n",
                        std::chrono::duration<double, std::milli>(Clock::now() - Start).count());
                std::memcpy(Last.data(), Image->data, Bytes);
                First = false;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    XShmDetach(D, &Shm);
    shmdt(Shm.shmaddr);
    XCloseDisplay(D);
    return 0;
}
