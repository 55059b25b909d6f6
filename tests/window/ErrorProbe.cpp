// A form of its own whose map raises an error at the first mouse press, so a
// test can see the real error box that the application shows for it. Lines on
// standard output, each flushed at once:
//   "Ready"        the drawing system has started (the window stays);
//   "Tick N"       the N-th frame tick, one every 100 ms;
//   "Drawn: TEXT"  a string the message box drew (its window system call is
//                  intercepted here: the box is drawn by SDL, not by us).
// The error raised is "Cell LX, LY cannot be chosen" for the cell pressed.
#include <MapGame.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

using namespace mapgame;

namespace {

void PrintLine(const std::string& Line) {
    std::printf("%s\n", Line.c_str());
    std::fflush(stdout);
}

template <typename TFunction> TFunction Next(const char* Name) {
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, Name));
}

class TErrorProbeForm : public TForm {
public:
    explicit TErrorProbeForm(TComponent* AOwner) : TForm(AOwner) {
        SetName("ErrorProbeForm");
        SetCaption("ErrorProbe");
        SetBounds(192, 107, 536, 348);

        MapGame1 = new TMapGame(this);
        MapGame1->SetName("MapGame1");
        MapGame1->SetParent(this);
        MapGame1->SetBounds(0, 0, 536, 348);
        MapGame1->SetAlign(alClient);
        MapGame1->SetMapWidth(40);
        MapGame1->SetMapHeight(40);
        MapGame1->SetItemWidth(32);
        MapGame1->SetItemHeight(32);
        MapGame1->OnInitialize = [](TComponent*) { PrintLine("Ready"); };
        MapGame1->MouseSelect = [this](TMouseButton, int32_t, int32_t, int32_t LX, int32_t LY) {
            if (FRaised) return;
            FRaised = true;
            throw Exception(Format("Cell %d, %d cannot be chosen", LX, LY));
        };

        DXTimer1 = new TDXTimer(this);
        DXTimer1->SetName("DXTimer1");
        DXTimer1->SetActiveOnly(false); // no window manager gives the focus
        DXTimer1->SetInterval(100);
        DXTimer1->OnTimer = [this](TComponent*, int32_t) {
            PrintLine("Tick " + std::to_string(++FTicks));
        };

        Loaded();
        MapGame1->Loaded();
        DXTimer1->Loaded();
        HandleNeeded();
    }

    TMapGame* MapGame1 = nullptr;
    TDXTimer* DXTimer1 = nullptr;

private:
    bool FRaised = false;
    int FTicks = 0;
};

} // namespace

// The X library's text drawing, as the message box calls it; reported, then
// passed on. The executable exports these, so they come before the library's.
// What the UTF-8 call draws through the plain one is reported only once.
namespace {
thread_local bool GInUtf8Drawing = false;
}

extern "C" {
int XDrawString(void* Display, unsigned long Drawable, void* Gc, int X, int Y, const char* Text,
                int Length) {
    using TFunction = int (*)(void*, unsigned long, void*, int, int, const char*, int);
    if (!GInUtf8Drawing) PrintLine("Drawn: " + std::string(Text, static_cast<std::size_t>(Length)));
    static const auto Real = Next<TFunction>("XDrawString");
    return Real ? Real(Display, Drawable, Gc, X, Y, Text, Length) : 0;
}

void Xutf8DrawString(void* Display, unsigned long Drawable, void* FontSet, void* Gc, int X, int Y,
                     const char* Text, int Length) {
    using TFunction = void (*)(void*, unsigned long, void*, void*, int, int, const char*, int);
    PrintLine("Drawn: " + std::string(Text, static_cast<std::size_t>(Length)));
    static const auto Real = Next<TFunction>("Xutf8DrawString");
    GInUtf8Drawing = true;
    if (Real) Real(Display, Drawable, FontSet, Gc, X, Y, Text, Length);
    GInUtf8Drawing = false;
}
}

int main() {
    return RunApplication<TErrorProbeForm>();
}
