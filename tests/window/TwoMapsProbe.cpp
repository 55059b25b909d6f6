// A form of its own with two maps: "Left" straight on the form at (0, 0),
// 240 x 348, its cells green, and "Right" at (20, 20), 200 x 200, inside a
// container at (260, 40) (so at (280, 60) in the window), its cells blue.
// Every tick paints and flips both; each frame's colours differ from the
// last by one step of one channel, so that every frame is presented. It
// prints "Ready" once both drawing systems run, "Name X Y" for each press on
// a map (its client coordinates), and "ticks N MS" every 60 ticks (N ticks
// in all, MS milliseconds since the first). SIGUSR1 hides Left; SIGUSR2
// moves the container to (20, 40) (where the system has those signals).
// With MAPGAME_PROBE_ONE_MAP=1 in its environment only Left is on the
// form, for a baseline of the tick rate.
#include <MapGame.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace mapgame;

namespace {

volatile std::sig_atomic_t GHide = 0, GMove = 0;

class TProbeMap : public TMapGame {
public:
    TProbeMap(TComponent* AOwner, std::string AName) : TMapGame(AOwner), Name(std::move(AName)) {}
    void MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) override {
        std::printf("%s %d %d\n", Name.c_str(), static_cast<int>(X), static_cast<int>(Y));
        std::fflush(stdout);
    }
    std::string Name;
};

class TTwoMapsForm : public TForm {
public:
    explicit TTwoMapsForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("TwoMaps");
        SetBounds(192, 107, 536, 348);
        Left = MakeMap("Left", this, 0, 0, 240, 348);
        Box = new TWinControl(this);
        Box->SetParent(this);
        Box->SetBounds(260, 40, 260, 280);
        const char* One = std::getenv("MAPGAME_PROBE_ONE_MAP");
        Right = MakeMap("Right", One && *One == '1' ? nullptr : Box, 20, 20, 200, 200);
        Left->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t) {
            Left->GetSurface()->FillRect({X, Y, X + 32, Y + 32}, 0x30C030 + (Ticks & 1) * 0x100);
        };
        Right->DrawItem = [this](int32_t X, int32_t Y, int32_t, int32_t, int32_t) {
            Right->GetSurface()->FillRect({X, Y, X + 32, Y + 32}, 0xC03030 + (Ticks & 1) * 0x10000);
        };
        Left->OnInitialize = [this](TComponent*) {
            if (Right->GetParent()) return;
            std::printf("Ready\n");
            std::fflush(stdout);
        };
        Right->OnInitialize = [](TComponent*) {
            std::printf("Ready\n");
            std::fflush(stdout);
        };
        Timer = new TDXTimer(this);
        Timer->SetInterval(1);
        Timer->OnTimer = [this](TComponent*, int32_t) { Tick(); };
        Timer->SetEnabled(true);
    }

    TProbeMap* MakeMap(const char* Name, TWinControl* Parent, int32_t X, int32_t Y, int32_t W,
                       int32_t H) {
        auto* Map = new TProbeMap(this, Name);
        Map->SetParent(Parent);
        Map->SetBounds(X, Y, W, H);
        return Map;
    }

    void Tick() {
        if (GHide) Left->SetVisible(false);
        if (GMove) Box->SetBounds(20, 40, 260, 280);
        const bool Both = Right->GetParent() != nullptr;
        if (!Left->CanDraw() || (Both && !Right->CanDraw())) return;
        ++Ticks;
        Left->Paint();
        if (Both) Right->Paint();
        Left->Flip();
        if (Both) Right->Flip();
        auto Now = std::chrono::steady_clock::now();
        if (Ticks == 1) First = Now;
        if (Ticks % 60 == 0) {
            auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now - First).count();
            std::printf("ticks %ld %ld\n", Ticks, static_cast<long>(Ms));
            std::fflush(stdout);
        }
    }

    TProbeMap* Left;
    TWinControl* Box;
    TProbeMap* Right;
    TDXTimer* Timer;
    long Ticks = 0;
    std::chrono::steady_clock::time_point First;
};

} // namespace

int main() {
#if defined(SIGUSR1) && defined(SIGUSR2)
    std::signal(SIGUSR1, [](int) { GHide = 1; });
    std::signal(SIGUSR2, [](int) { GMove = 1; });
#endif
    return RunApplication<TTwoMapsForm>();
}
