// The floor for drawing without a GPU: what this machine needs to show the
// main form's frames. Plain Xlib and X shared memory, no toolkit: a window of
// the given size (536 x 348 unless told) whose every frame is composed on the
// CPU in a shared-memory image (black, then one 16 x 16 copy per visible cell
// of a 40 x 40 map of 32-pixel cells from a set of four pictures) and put to
// the window with XShmPutImage, paced as the platform paces (sleep to the
// next 1/60 s deadline). While an arrow key is held the view moves one cell a
// refresh, bounded by the map's edges, as the map program's does. A frame is
// composed and put every refresh, held key or not, like any program that
// shows a frame every refresh.
//
// Ends with status 0 on the window's close request or on SIGTERM or SIGINT;
// with status 1 and a line on standard error when the display, its shared
// memory or a 32-bit true-colour visual is missing.
//
// Usage: shm_floor [WIDTH HEIGHT]
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kMap = 40, kCell = 32, kPicture = 16, kKinds = 4;

volatile std::sig_atomic_t Ending = 0;

void OnSignal(int) {
    Ending = 1;
}

// A shared-memory image of the window's size, attached to the X server.
// Owns the segment and the XImage; Release() before the display closes.
struct TShmImage {
    XImage* Image = nullptr;
    XShmSegmentInfo Shm{};

    bool Create(Display* D, Visual* V, int Depth, int W, int H) {
        Image = XShmCreateImage(D, V, static_cast<unsigned>(Depth), ZPixmap, nullptr, &Shm,
                                static_cast<unsigned>(W), static_cast<unsigned>(H));
        if (!Image) return false;
        if (Image->bits_per_pixel != 32) {
            XDestroyImage(Image);
            Image = nullptr;
            return false;
        }
        const std::size_t Bytes =
            static_cast<std::size_t>(Image->bytes_per_line) * static_cast<std::size_t>(H);
        Shm.shmid = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
        if (Shm.shmid < 0) {
            XDestroyImage(Image);
            Image = nullptr;
            return false;
        }
        void* Address = shmat(Shm.shmid, nullptr, 0);
        // Removed now, the segment is freed when the last of us and the X
        // server detaches, however this process ends.
        shmctl(Shm.shmid, IPC_RMID, nullptr);
        if (Address == reinterpret_cast<void*>(-1)) {
            XDestroyImage(Image);
            Image = nullptr;
            return false;
        }
        Shm.shmaddr = Image->data = static_cast<char*>(Address);
        Shm.readOnly = True;
        if (!XShmAttach(D, &Shm)) {
            Release(D);
            return false;
        }
        XSync(D, False);
        return true;
    }

    void Release(Display* D) {
        if (!Image) return;
        XShmDetach(D, &Shm);
        XSync(D, False);
        shmdt(Shm.shmaddr);
        Image->data = nullptr;
        XDestroyImage(Image);
        Image = nullptr;
    }
};

// Four 16 x 16 pictures, 32-bit pixels 0x00RRGGBB: magenta, each with a
// pattern of its own so that a step of the view changes the pixels.
std::vector<std::uint32_t> MakePictures() {
    std::vector<std::uint32_t> P(static_cast<std::size_t>(kKinds * kPicture * kPicture));
    for (int K = 0; K < kKinds; ++K)
        for (int Y = 0; Y < kPicture; ++Y)
            for (int X = 0; X < kPicture; ++X) {
                const bool Mark = ((X + Y * (K + 1)) % (K + 2)) == 0;
                P[static_cast<std::size_t>((K * kPicture + Y) * kPicture + X)] =
                    Mark ? 0x00ffffffu : 0x00ff00ffu;
            }
    return P;
}

// Black, then each visible cell's picture at the cell's top-left corner,
// clipped to the image.
void Compose(XImage* Image, int W, int H, const std::vector<int>& Cells, int OffsetX, int OffsetY,
             const std::vector<std::uint32_t>& Pictures) {
    char* Base = Image->data;
    const std::size_t Pitch = static_cast<std::size_t>(Image->bytes_per_line);
    std::memset(Base, 0, Pitch * static_cast<std::size_t>(H));
    for (int Y = 0; Y * kCell < H && OffsetY + Y < kMap; ++Y)
        for (int X = 0; X * kCell < W && OffsetX + X < kMap; ++X) {
            const int Kind = Cells[static_cast<std::size_t>((OffsetY + Y) * kMap + OffsetX + X)];
            const int Across = std::min(kPicture, W - X * kCell);
            const int Down = std::min(kPicture, H - Y * kCell);
            for (int Row = 0; Row < Down; ++Row)
                std::memcpy(Base + static_cast<std::size_t>(Y * kCell + Row) * Pitch +
                                static_cast<std::size_t>(X * kCell) * 4,
                            &Pictures[static_cast<std::size_t>((Kind * kPicture + Row) * kPicture)],
                            static_cast<std::size_t>(Across) * 4);
        }
}

} // namespace

int main(int argc, char** argv) {
    int W = 536, H = 348;
    if (argc == 3) {
        W = std::atoi(argv[1]);
        H = std::atoi(argv[2]);
    }
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: shm_floor [WIDTH HEIGHT]\n");
        return 2;
    }
    if (W < 1 || H < 1 || W > 16384 || H > 16384) {
        std::fprintf(stderr, "shm_floor: a size of 1 to 16384 pixels a side, not %s x %s\n",
                     argv[1], argv[2]);
        return 2;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    Display* D = XOpenDisplay(nullptr);
    if (!D) {
        std::fprintf(stderr, "shm_floor: cannot open the display\n");
        return 1;
    }
    if (!XShmQueryExtension(D)) {
        std::fprintf(stderr, "shm_floor: the X server has no shared memory extension\n");
        XCloseDisplay(D);
        return 1;
    }
    const int Screen = DefaultScreen(D);
    Visual* V = DefaultVisual(D, Screen);
    const int Depth = DefaultDepth(D, Screen);
    if (V->c_class != TrueColor || Depth < 24) {
        std::fprintf(stderr, "shm_floor: the default visual is not 24-bit true colour\n");
        XCloseDisplay(D);
        return 1;
    }
    XSetWindowAttributes Attributes{};
    Attributes.background_pixel = BlackPixel(D, Screen);
    Attributes.event_mask = KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    const Window Win = XCreateWindow(D, RootWindow(D, Screen), 192, 107, static_cast<unsigned>(W),
                                     static_cast<unsigned>(H), 0, Depth, InputOutput, V,
                                     CWBackPixel | CWEventMask, &Attributes);
    XStoreName(D, Win, "ShmFloor");
    Atom Delete = XInternAtom(D, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(D, Win, &Delete, 1);
    // A held key gives one press and one release, not a release and a press
    // per repeat.
    XkbSetDetectableAutoRepeat(D, True, nullptr);
    GC Gc = XCreateGC(D, Win, 0, nullptr);
    XMapWindow(D, Win);

    TShmImage Frame;
    if (!Frame.Create(D, V, Depth, W, H)) {
        std::fprintf(stderr, "shm_floor: no shared-memory image of %d x %d\n", W, H);
        XCloseDisplay(D);
        return 1;
    }
    int ImageW = W, ImageH = H;

    const std::vector<std::uint32_t> Pictures = MakePictures();
    std::mt19937 Random(12345);
    std::uniform_int_distribution<int> Value(0, kKinds - 1);
    std::vector<int> Cells(kMap * kMap);
    for (int& C : Cells)
        C = Value(Random);

    bool Left = false, Right = false, Up = false, Down = false;
    int OffsetX = 0, OffsetY = 0;
    int ExitStatus = 0;
    using Clock = std::chrono::steady_clock;
    const auto Period = std::chrono::nanoseconds(1'000'000'000LL / 60);
    const Clock::time_point Phase = Clock::now();
    while (!Ending) {
        bool Closed = false;
        while (XPending(D) > 0) {
            XEvent E;
            XNextEvent(D, &E);
            switch (E.type) {
            case KeyPress:
            case KeyRelease: {
                const bool Held = E.type == KeyPress;
                switch (XLookupKeysym(&E.xkey, 0)) {
                case XK_Left:
                    Left = Held;
                    break;
                case XK_Right:
                    Right = Held;
                    break;
                case XK_Up:
                    Up = Held;
                    break;
                case XK_Down:
                    Down = Held;
                    break;
                default:
                    break;
                }
                break;
            }
            case MapNotify:
                // Focused, so that xdotool presses keys through the XTEST
                // extension as a person's keyboard would.
                XSetInputFocus(D, Win, RevertToParent, CurrentTime);
                break;
            case ConfigureNotify:
                W = std::max(1, E.xconfigure.width);
                H = std::max(1, E.xconfigure.height);
                break;
            case ClientMessage:
                if (static_cast<Atom>(E.xclient.data.l[0]) == Delete) Closed = true;
                break;
            default:
                break;
            }
        }
        if (Closed) break;
        if (W != ImageW || H != ImageH) {
            Frame.Release(D);
            if (!Frame.Create(D, V, Depth, W, H)) {
                std::fprintf(stderr, "shm_floor: no shared-memory image of %d x %d\n", W, H);
                ExitStatus = 1;
                break;
            }
            ImageW = W;
            ImageH = H;
        }
        const int LastX = std::max(0, kMap - W / kCell), LastY = std::max(0, kMap - H / kCell);
        if (Right) OffsetX = std::min(OffsetX + 1, LastX);
        if (Left) OffsetX = std::max(OffsetX - 1, 0);
        if (Down) OffsetY = std::min(OffsetY + 1, LastY);
        if (Up) OffsetY = std::max(OffsetY - 1, 0);

        Compose(Frame.Image, W, H, Cells, OffsetX, OffsetY, Pictures);
        XShmPutImage(D, Win, Gc, Frame.Image, 0, 0, 0, 0, static_cast<unsigned>(W),
                     static_cast<unsigned>(H), False);
        // The server has read the image once this returns: the next frame
        // may be composed into it.
        XSync(D, False);

        const auto Refreshes = (Clock::now() - Phase) / Period + 1;
        std::this_thread::sleep_until(Phase + Refreshes * Period);
    }
    Frame.Release(D);
    XFreeGC(D, Gc);
    XDestroyWindow(D, Win);
    XCloseDisplay(D);
    return ExitStatus;
}
