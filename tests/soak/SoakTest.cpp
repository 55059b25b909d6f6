// Long runs of the main form under SDL's dummy video driver: hundreds of
// resizes in a row, and many frame ticks with random keys, a virtual
// joystick, resizes and presses, checking the offsets, the drawing surface
// and the process's resident memory as they go.
//
// The counts come from the environment, small by default so that ./test
// stays quick under the sanitizers:
//   MAPGAME_SOAK_TICKS    frame ticks of the soak run (default 2000)
//   MAPGAME_SOAK_RESIZES  resizes in a row (default 300)
//   MAPGAME_SOAK_SEED     the random seed (default: from the clock, printed)
// The long run, 100,000 ticks, from the project's directory (one line):
//   MAPGAME_SOAK_TICKS=100000 SDL_VIDEODRIVER=dummy
//   LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
//   build-test/tests/soak/soak_tests --gtest_filter='Soak.*'
// Every test also keeps its own deadline, scaled to its counts, so a hang
// fails even when the binary runs outside CTest.
#include "MainFormRig.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace mapgame;

// A small quarantine, so that freed surfaces go back to the system and the
// resident size means what the program holds, not what ASan keeps back.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

namespace {

int64_t EnvCount(const char* Name, int64_t Default) {
    const char* V = std::getenv(Name);
    if (!V || !*V) return Default;
    return std::max<int64_t>(std::strtoll(V, nullptr, 10), 0);
}

uint32_t Seed() {
    if (const char* V = std::getenv("MAPGAME_SOAK_SEED"); V && *V)
        return static_cast<uint32_t>(std::strtoul(V, nullptr, 10));
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Resident memory in bytes, from /proc/self/statm.
int64_t ResidentBytes() {
    std::ifstream Statm("/proc/self/statm");
    int64_t Size = 0, Resident = 0;
    Statm >> Size >> Resident;
    return Resident * sysconf(_SC_PAGESIZE);
}

double Megabytes(int64_t Bytes) {
    return static_cast<double>(Bytes) / (1024.0 * 1024.0);
}

// Fails the whole run when a test outlives its deadline.
class TDeadline {
public:
    explicit TDeadline(std::chrono::seconds Limit)
        : FThread([this, Limit] {
              std::unique_lock<std::mutex> Lock(FMutex);
              if (!FDone.wait_for(Lock, Limit, [this] { return FFinished; })) {
                  std::fprintf(stderr, "soak: deadline of %lld s passed\n",
                               static_cast<long long>(Limit.count()));
                  std::_Exit(3);
              }
          }) {}
    ~TDeadline() {
        {
            std::lock_guard<std::mutex> Lock(FMutex);
            FFinished = true;
        }
        FDone.notify_all();
        FThread.join();
    }

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    std::thread FThread;
};

// Round(A / B), exact halves to even, in integers (B > 0, A >= 0).
int32_t RoundedQuotient(int32_t A, int32_t B) {
    int32_t Q = A / B, R = A % B;
    if (2 * R > B || (2 * R == B && (Q & 1) != 0)) ++Q;
    return Q;
}

// The bounded map's clamp of an offset.
int32_t Clamp(int32_t Value, int32_t MapSize, int32_t View) {
    if (Value < 0) return 0;
    int32_t Last = MapSize - View;
    return Value >= Last ? Last : Value;
}

struct TPicture {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;
};

const std::array<TPicture, 6>& Pictures() {
    static const std::array<TPicture, 6> All = [] {
        std::array<TPicture, 6> Result;
        for (int I = 0; I < 6; ++I) {
            std::string Path = std::string(MAPGAME_ASSET_DIR) + "/" + std::to_string(I) + ".bmp";
            SDL_Surface* Bitmap = SDL_LoadBMP(Path.c_str());
            if (!Bitmap) continue;
            SDL_Surface* Argb = SDL_ConvertSurfaceFormat(Bitmap, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(Bitmap);
            if (!Argb) continue;
            TPicture& P = Result[static_cast<std::size_t>(I)];
            P.Width = Argb->w;
            P.Height = Argb->h;
            for (int Y = 0; Y < Argb->h; ++Y) {
                const auto* Row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(Argb->pixels) + Y * Argb->pitch);
                for (int X = 0; X < Argb->w; ++X)
                    P.Pixels.push_back(Row[X] | 0xFF000000u);
            }
            SDL_FreeSurface(Argb);
        }
        return Result;
    }();
    return All;
}

constexpr uint32_t kBlack = 0xFF000000u;

// The main form, shown under the dummy driver, with the input seams, every
// error report captured and the refresh wait off.
class TSoakForm : public TMainFormRig {
public:
    TSoakForm() {
        SetWaitVBlank(false);
        Form->MapGame1->MouseSelect = [this](TMouseButton, int32_t, int32_t, int32_t, int32_t) {
            ++Selections;
        };
        Show();
    }

    // Pixels of the drawing surface, alpha forced opaque.
    bool ReadSurface(std::vector<uint32_t>& Pixels) const {
        TDirectDrawSurface* S = Form->MapGame1->GetSurface();
        if (!S || !S->ReadPixels(Pixels)) return false;
        for (uint32_t& P : Pixels)
            P |= 0xFF000000u;
        return true;
    }

    // Whether the surface is exactly the map painted at offsets 0 on black:
    // each cell's picture at its top-left corner, for the cells the pass
    // reports; explains the first difference in Why.
    bool PaintedAtOrigin(std::string& Why) const {
        const TMapGame& Map = *Form->MapGame1;
        std::vector<uint32_t> Pixels;
        if (!ReadSurface(Pixels)) {
            Why = "the surface cannot be read back";
            return false;
        }
        const int32_t W = Map.GetSurface()->GetWidth(), H = Map.GetSurface()->GetHeight();
        const int32_t ViewW = RoundedQuotient(Map.GetClientWidth(), 32);
        const int32_t ViewH = RoundedQuotient(Map.GetClientHeight(), 32);
        const int32_t LastColumn = std::min(ViewW, Map.GetMapWidth() - 1);
        const int32_t LastRow = std::min(ViewH, Map.GetMapHeight() - 1);
        for (int32_t Y = 0; Y < H; ++Y)
            for (int32_t X = 0; X < W; ++X) {
                int32_t LX = X / 32, LY = Y / 32;
                uint32_t Want = kBlack;
                if (LX <= LastColumn && LY <= LastRow) {
                    const TPicture& P =
                        Pictures().at(static_cast<std::size_t>(Map.GetItem(LX, LY)));
                    int32_t PX = X - LX * 32, PY = Y - LY * 32;
                    if (PX < P.Width && PY < P.Height)
                        Want = P.Pixels[static_cast<std::size_t>(PY * P.Width + PX)];
                }
                uint32_t Got = Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) +
                                      static_cast<std::size_t>(X)];
                if (Got != Want) {
                    char Text[160];
                    std::snprintf(Text, sizeof Text,
                                  "pixel (%d, %d) of %d x %d is %08X, expected %08X", X, Y, W, H,
                                  Got, Want);
                    Why = Text;
                    return false;
                }
            }
        return true;
    }

    int64_t Selections = 0;
};

// A size for a resize: mostly ordinary, often extreme; few are large, as
// each large surface costs a lot of fresh memory.
struct TSize {
    int32_t W, H;
};
TSize RandomSize(std::mt19937& Random) {
    auto Pick = [&](int32_t Lo, int32_t Hi) {
        return std::uniform_int_distribution<int32_t>(Lo, Hi)(Random);
    };
    switch (Pick(0, 39)) {
    case 0:
        return {0, 0};
    case 1:
        return {4000, 4000};
    case 2:
        return {Pick(0, 1), Pick(0, 4000)};
    case 3:
        return {Pick(0, 4000), Pick(0, 1)};
    case 4:
        return {Pick(0, 4000), Pick(0, 4000)};
    case 5:
        return {Pick(0, 16), Pick(0, 16)};
    default:
        return {Pick(1, 1400), Pick(1, 1000)};
    }
}

} // namespace

// Hundreds of resizes in a row, through the form and through the window
// system, down to a 0 x 0 client area and up to 4000 x 4000: the drawing
// surface follows each one at least 1 x 1 and black, and after the last a
// paint draws the map correctly.
TEST(Resizes, HundredsInARowLeaveACorrectSurface) {
    const int64_t Count = EnvCount("MAPGAME_SOAK_RESIZES", 300);
    TDeadline Deadline(std::chrono::seconds(60 + Count / 2));
    const uint32_t S = Seed();
    std::mt19937 Random(S);
    RecordProperty("seed", std::to_string(S));

    TSoakForm F;
    ASSERT_TRUE(F.Reports.empty()) << F.Reports.front().Message;
    ASSERT_NE(F.Form->MapGame1->GetSurface(), nullptr);
    // A known map: each cell's value names it.
    TMapGame& Map = *F.Form->MapGame1;
    for (int32_t LY = 0; LY < 40; ++LY)
        for (int32_t LX = 0; LX < 40; ++LX)
            Map.SetItem(LX, LY, (LX * 7 + LY * 3) % 4);

    int64_t Survived = 0;
    std::vector<uint32_t> Pixels;
    // The extremes come first, whatever the seed; then random sizes.
    const TSize Extremes[] = {{4000, 4000}, {0, 0}, {4000, 4000}, {1, 1}, {0, 4000}, {4000, 0}};
    for (int64_t I = 0; I < Count; ++I) {
        TSize Size = I < 6 ? Extremes[I] : RandomSize(Random);
        bool ThroughWindow = Size.W > 0 && Size.H > 0 && (Random() & 1) != 0;
        if (ThroughWindow)
            SDL_SetWindowSize(static_cast<SDL_Window*>(F.Form->GetHandle()), Size.W, Size.H);
        else
            F.Form->SetBounds(F.Form->GetLeft(), F.Form->GetTop(), Size.W, Size.H);
        F.HandleWaitingEvents();
        ASSERT_TRUE(F.Reports.empty()) << "resize " << I << ": " << F.Reports.front().Message;

        // The map fills the client area; the surface has its size, at least 1 x 1.
        // A window is never smaller than 1 x 1; the form may keep a 0 size
        // it was given, or take the 1 the window system reports back.
        int WindowW = 0, WindowH = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(F.Form->GetHandle()), &WindowW, &WindowH);
        ASSERT_EQ(WindowW, std::max(Size.W, 1)) << "resize " << I;
        ASSERT_EQ(WindowH, std::max(Size.H, 1)) << "resize " << I;
        ASSERT_TRUE(F.Form->GetClientWidth() == Size.W || F.Form->GetClientWidth() == WindowW)
            << "resize " << I << ": form " << F.Form->GetClientWidth() << " wide for " << Size.W;
        ASSERT_TRUE(F.Form->GetClientHeight() == Size.H || F.Form->GetClientHeight() == WindowH)
            << "resize " << I << ": form " << F.Form->GetClientHeight() << " high for " << Size.H;
        ASSERT_EQ(Map.GetWidth(), F.Form->GetClientWidth()) << "resize " << I;
        ASSERT_EQ(Map.GetHeight(), F.Form->GetClientHeight()) << "resize " << I;
        TDirectDrawSurface* Surface = Map.GetSurface();
        ASSERT_NE(Surface, nullptr) << "resize " << I;
        ASSERT_EQ(Surface->GetWidth(), std::max(Map.GetWidth(), 1)) << "resize " << I;
        ASSERT_EQ(Surface->GetHeight(), std::max(Map.GetHeight(), 1)) << "resize " << I;
        // Black after each resize (read back where that stays cheap).
        if (int64_t{Surface->GetWidth()} * Surface->GetHeight() <= 250'000 || I < 6 ||
            I % 50 == 0) {
            ASSERT_TRUE(F.ReadSurface(Pixels)) << "resize " << I;
            ASSERT_TRUE(
                std::all_of(Pixels.begin(), Pixels.end(), [](uint32_t P) { return P == kBlack; }))
                << "resize " << I << " to " << Size.W << " x " << Size.H
                << " left a surface not black";
        }
        // Now and then a paint in between, which the next resize clears.
        if (I < 6 || I % 50 == 0) {
            Map.Paint();
            std::string Why;
            ASSERT_TRUE(F.PaintedAtOrigin(Why)) << "resize " << I << ": " << Why;
        }
        ++Survived;
    }
    ASSERT_TRUE(F.Form->MapGame1->CanDraw());
    Map.Paint();
    std::string Why;
    EXPECT_TRUE(F.PaintedAtOrigin(Why)) << Why;
    RecordProperty("resizes", std::to_string(Survived));
    std::printf("resizes: %lld survived (seed %u), final surface %d x %d\n",
                static_cast<long long>(Survived), S, Map.GetSurface()->GetWidth(),
                Map.GetSurface()->GetHeight());
}

namespace {

// The keys the direction states answer to, and some that they do not.
constexpr std::array<SDL_Scancode, 16> kKeyPool{
    SDL_SCANCODE_K,    SDL_SCANCODE_UP,    SDL_SCANCODE_KP_8,  SDL_SCANCODE_J,
    SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2,  SDL_SCANCODE_H,     SDL_SCANCODE_LEFT,
    SDL_SCANCODE_KP_4, SDL_SCANCODE_L,     SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6,
    SDL_SCANCODE_Z,    SDL_SCANCODE_SPACE, SDL_SCANCODE_A,     SDL_SCANCODE_RETURN};

bool AnyHeld(const std::set<int32_t>& Held, std::initializer_list<SDL_Scancode> Keys) {
    for (SDL_Scancode K : Keys)
        if (Held.count(K)) return true;
    return false;
}

// Axis positions, none near the dead zone's edge (50 % of the travel).
constexpr std::array<Sint16, 7> kAxisPositions{-32768, -20000, -10000, 0, 10000, 20000, 32767};
constexpr int32_t kPushed = 16384; // half the travel

// A virtual joystick plugged in as device 0 for the input component.
class TVirtualStick {
public:
    TVirtualStick() {
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
        FUp = true;
        Plug();
    }
    ~TVirtualStick() {
        Unplug();
        if (FUp) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool Plugged() const { return FStick != nullptr; }
    void Plug() {
        if (!FUp || FStick) return;
        int Index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        if (Index != 0) { // another joystick is in the way: use none
            if (Index > 0) SDL_JoystickDetachVirtual(Index);
            return;
        }
        FStick = SDL_JoystickOpen(0);
        if (!FStick) SDL_JoystickDetachVirtual(0);
        X = Y = 0;
    }
    void Unplug() {
        if (!FStick) return;
        SDL_JoystickClose(FStick);
        FStick = nullptr;
        SDL_JoystickDetachVirtual(0);
        X = Y = 0;
    }
    void Set(Sint16 AX, Sint16 AY, int Buttons) {
        if (!FStick) return;
        X = AX;
        Y = AY;
        SDL_JoystickSetVirtualAxis(FStick, 0, AX);
        SDL_JoystickSetVirtualAxis(FStick, 1, AY);
        for (int B = 0; B < 4; ++B)
            SDL_JoystickSetVirtualButton(FStick, B, (Buttons >> B) & 1);
    }
    Sint16 X = 0, Y = 0;

private:
    bool FUp = false;
    SDL_Joystick* FStick = nullptr;
};

} // namespace

// Many frame ticks with random keys, focus changes, joystick input, resizes
// and presses: every tick moves the view exactly as its input says, the
// offsets stay within the clamp, the surface keeps the control's size, no
// error is reported, and resident memory does not grow after warm-up.
TEST(Soak, RandomInputResizesAndPressesOverManyTicks) {
    const int64_t Ticks = EnvCount("MAPGAME_SOAK_TICKS", 2000);
    const int64_t WarmUp = 300;
    TDeadline Deadline(std::chrono::seconds(90 + (Ticks + WarmUp) / 100));
    const uint32_t S = Seed();
    std::mt19937 Random(S);
    RecordProperty("seed", std::to_string(S));
    auto Chance = [&](int Percent) { return static_cast<int>(Random() % 100) < Percent; };

    TVirtualStick Stick;
    TSoakForm F;
    ASSERT_TRUE(F.Reports.empty()) << F.Reports.front().Message;
    TMapGame& Map = *F.Form->MapGame1;
    TDXInput& Input = *F.Form->DXInput1;

    int64_t Resizes = 0, Presses = 0, Moves = 0, Replugs = 0;
    int64_t ResidentBefore = 0;
    int32_t PendingRestore = -1; // ticks until an extreme size is undone
    std::vector<uint32_t> Pixels;

    auto Resize = [&](TSize Size) {
        if (Size.W > 0 && Size.H > 0 && Chance(50))
            SDL_SetWindowSize(static_cast<SDL_Window*>(F.Form->GetHandle()), Size.W, Size.H);
        else
            F.Form->SetBounds(F.Form->GetLeft(), F.Form->GetTop(), Size.W, Size.H);
        F.HandleWaitingEvents();
        ++Resizes;
        const int64_t Area = int64_t{Size.W} * Size.H;
        PendingRestore = Area > 1'500'000 ? 3 : -1; // keep large surfaces brief
    };

    for (int64_t T = 0; T < WarmUp + Ticks; ++T) {
        if (T == 0) Resize({4000, 4000}); // the largest surface, early
        if (T == WarmUp) {                // measured at the main form's own size, as at the end
            Resize({536, 348});
            ResidentBefore = ResidentBytes();
        }

        // Input for this tick.
        if (Chance(30)) {
            F.HeldKeys.clear();
            for (SDL_Scancode K : kKeyPool)
                if (Chance(15)) F.HeldKeys.insert(K);
        }
        if (Chance(5)) F.Focused = !F.Focused;
        if (!F.Focused && Chance(20)) F.Focused = true;
        if (Chance(25))
            Stick.Set(kAxisPositions[Random() % kAxisPositions.size()],
                      kAxisPositions[Random() % kAxisPositions.size()],
                      static_cast<int>(Random() % 16));
        if (Chance(1)) {
            // Unplugged and plugged in again: the input component picks it up.
            Stick.Unplug();
            Stick.Plug();
            ++Replugs;
        }

        // What the tick must do with it.
        const bool Focus = F.Focused;
        const bool Left =
            Focus && (AnyHeld(F.HeldKeys, {SDL_SCANCODE_H, SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4}) ||
                      (Stick.Plugged() && Stick.X < -kPushed));
        const bool Right =
            Focus &&
            (AnyHeld(F.HeldKeys, {SDL_SCANCODE_L, SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6}) ||
             (Stick.Plugged() && Stick.X > kPushed));
        const bool Up =
            Focus && (AnyHeld(F.HeldKeys, {SDL_SCANCODE_K, SDL_SCANCODE_UP, SDL_SCANCODE_KP_8}) ||
                      (Stick.Plugged() && Stick.Y < -kPushed));
        const bool Down =
            Focus && (AnyHeld(F.HeldKeys, {SDL_SCANCODE_J, SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2}) ||
                      (Stick.Plugged() && Stick.Y > kPushed));
        const int32_t ViewW = RoundedQuotient(Map.GetClientWidth(), 32);
        const int32_t ViewH = RoundedQuotient(Map.GetClientHeight(), 32);
        int32_t WantX = Map.GetOffsetX(), WantY = Map.GetOffsetY();
        if (Left) WantX = Clamp(WantX - 1, 40, ViewW);
        if (Right) WantX = Clamp(WantX + 1, 40, ViewW);
        if (Up) WantY = Clamp(WantY - 1, 40, ViewH);
        if (Down) WantY = Clamp(WantY + 1, 40, ViewH);

        F.Form->DXTimer1Timer(F.Form->DXTimer1, 1);
        F.HandleWaitingEvents();
        ASSERT_TRUE(F.Reports.empty()) << "tick " << T << ": " << F.Reports.front().Message;
        ASSERT_EQ(Input.GetStates().Contains(isLeft), Left) << "tick " << T;
        ASSERT_EQ(Input.GetStates().Contains(isRight), Right) << "tick " << T;
        ASSERT_EQ(Input.GetStates().Contains(isUp), Up) << "tick " << T;
        ASSERT_EQ(Input.GetStates().Contains(isDown), Down) << "tick " << T;
        ASSERT_EQ(Map.GetOffsetX(), WantX) << "tick " << T << " (view " << ViewW << " wide)";
        ASSERT_EQ(Map.GetOffsetY(), WantY) << "tick " << T << " (view " << ViewH << " high)";
        if (Left || Right || Up || Down) ++Moves;
        // Within the clamp for the current view: 0 .. MapSize - View, or
        // MapSize - View itself where the view is wider than the map.
        auto WithinClamp = [](int32_t Offset, int32_t View) {
            return (Offset >= 0 && Offset <= std::max(0, 40 - View)) || Offset == 40 - View;
        };
        if (Left || Right) {
            ASSERT_TRUE(WithinClamp(Map.GetOffsetX(), ViewW)) << "tick " << T;
        }
        if (Up || Down) {
            ASSERT_TRUE(WithinClamp(Map.GetOffsetY(), ViewH)) << "tick " << T;
        }

        // A press now and then, straight to the control or through SDL.
        if (Chance(10)) {
            const int16_t X = static_cast<int16_t>(Random()), Y = static_cast<int16_t>(Random());
            const int32_t LX = X / 32 + Map.GetOffsetX(), LY = Y / 32 + Map.GetOffsetY();
            const int64_t Want = (LX > 40 || LY > 40) ? 1 : 2;
            F.Selections = 0;
            if (Chance(50)) {
                Map.MouseDown(static_cast<TMouseButton>(Random() % 3), TShiftState{}, X, Y);
                Map.MouseUp(mbLeft, TShiftState{}, X, Y);
            } else if (X >= 0 && Y >= 0 && X < Map.GetWidth() && Y < Map.GetHeight()) {
                SDL_Event E{};
                E.type = SDL_MOUSEBUTTONDOWN;
                E.button.windowID = F.Form->GetWindowID();
                E.button.button = SDL_BUTTON_LEFT;
                E.button.state = SDL_PRESSED;
                E.button.clicks = 1;
                E.button.x = X;
                E.button.y = Y;
                SDL_PushEvent(&E);
                E.type = SDL_MOUSEBUTTONUP;
                E.button.state = SDL_RELEASED;
                SDL_PushEvent(&E);
                F.HandleWaitingEvents();
            } else {
                F.Selections = Want; // outside the window: nothing reaches the map
            }
            ASSERT_EQ(F.Selections, Want) << "tick " << T << ": press at " << X << ", " << Y;
            ++Presses;
        }

        // A resize now and then; extreme ones are undone a few ticks later.
        if (PendingRestore > 0 && --PendingRestore == 0)
            Resize({536, 348});
        else if (Chance(3))
            Resize(RandomSize(Random));
        ASSERT_TRUE(F.Reports.empty()) << "tick " << T << ": " << F.Reports.front().Message;
        TDirectDrawSurface* Surface = Map.GetSurface();
        ASSERT_NE(Surface, nullptr) << "tick " << T;
        ASSERT_EQ(Surface->GetWidth(), std::max(Map.GetWidth(), 1)) << "tick " << T;
        ASSERT_EQ(Surface->GetHeight(), std::max(Map.GetHeight(), 1)) << "tick " << T;
    }

    // The last frame reads back; then, at the size of the warm-up's end,
    // memory has not grown.
    ASSERT_TRUE(F.ReadSurface(Pixels));
    Resize({536, 348});
    F.Form->DXTimer1Timer(F.Form->DXTimer1, 1);
    ASSERT_TRUE(F.Reports.empty()) << F.Reports.front().Message;
    const int64_t ResidentAfter = ResidentBytes();
    RecordProperty("ticks", std::to_string(Ticks));
    RecordProperty("resizes", std::to_string(Resizes));
    RecordProperty("resident_before_mb", std::to_string(Megabytes(ResidentBefore)));
    RecordProperty("resident_after_mb", std::to_string(Megabytes(ResidentAfter)));
    std::printf("soak: %lld ticks after %lld of warm-up (seed %u): %lld moved, %lld resizes, "
                "%lld presses, %lld replugs; resident %.1f MB before, %.1f MB after\n",
                static_cast<long long>(Ticks), static_cast<long long>(WarmUp), S,
                static_cast<long long>(Moves), static_cast<long long>(Resizes),
                static_cast<long long>(Presses), static_cast<long long>(Replugs),
                Megabytes(ResidentBefore), Megabytes(ResidentAfter));
    // Loose: surfaces of different sizes come and go, but a leak per tick
    // or per resize would pass it in a long run.
    EXPECT_LT(ResidentAfter, ResidentBefore + 96ll * 1024 * 1024);
}
