// The choice of drawing device (the MAPGAME_DRAW setting, the automatic
// choice) and the two devices drawing the same pixels: the same scenes
// (opaque, keyed, alpha and flipped copies, text, several controls, a
// resized window) drawn once by each, read back from the surfaces and from
// the window under SDL's dummy driver.
#include "draw/DeviceChoice.h"
#include "FaultSwitches.h"
#include "FormRig.h"
#include "Pictures.h"

#include <MapGame.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace mapgame;

namespace {

// --- The setting and the automatic choice ----------------------------------

TEST(TDrawChoiceTest, TheSettingForcesADeviceOrComplainsInOneLine) {
    // Only the exact lowercase names force a device; a capital letter, another word or a trailing
    // space leaves the choice automatic and brings a complaint, as do all the other unknown
    // values.
    struct TCase {
        const char* Value;
        bool Forced;
        TDrawKind Kind;
        bool Complains;
    } Cases[] = {
        {nullptr, false, TDrawKind::Renderer, false},
        {"", false, TDrawKind::Renderer, false},
        {"surface", true, TDrawKind::Surface, false},
        {"renderer", true, TDrawKind::Renderer, false},
        {"Surface", false, TDrawKind::Renderer, true}, // the names as written
        {"gpu", false, TDrawKind::Renderer, true},
        {"surface ", false, TDrawKind::Renderer, true},
    };
    for (const TCase& C : Cases) {
        const TDrawSetting S = ReadDrawSetting(C.Value);
        // "(unset)" only labels the null case in failure messages; it is not a value the setting
        // can hold.
        const std::string Name = C.Value ? C.Value : "(unset)";
        EXPECT_EQ(S.Forced, C.Forced) << Name;
        // Kind is compared only for forced cases, since what an unforced setting puts in Kind is
        // not checked.
        if (C.Forced) {
            EXPECT_EQ(S.Kind, C.Kind) << Name;
        }
        EXPECT_EQ(!S.Complaint.empty(), C.Complains) << Name;
        if (C.Complains) {
            // The complaint must quote the setting as written, list the accepted names, and fit on
            // one line with no newline.
            EXPECT_NE(S.Complaint.find("MAPGAME_DRAW=" + Name), std::string::npos) << S.Complaint;
            EXPECT_NE(S.Complaint.find("surface, renderer"), std::string::npos) << S.Complaint;
            EXPECT_EQ(S.Complaint.find('\n'), std::string::npos) << S.Complaint;
        }
    }
}

// A software name is recognised in any case and even inside a longer description;
// graphics-processor strings and the empty string are not software.
TEST(TDrawChoiceTest, SoftwareRasterisersAreKnownByTheirRendererString) {
    struct TCase {
        const char* Renderer;
        bool Software;
    } Cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(SoftwareRasteriser(C.Renderer), C.Software) << C.Renderer;
}

TEST(TDrawChoiceTest, TheSurfaceDrawsWhereTheRendererWouldRasteriseInSoftware) {
    // GLTried and GLMade are both set from one argument, so a case without OpenGL is one where it
    // was not tried either.
    auto Facts = [](bool Keeps, bool NoDisplay, bool GLMade, const char* GL, bool Other) {
        TDrawFacts F;
        F.KeepsRenderer = Keeps;
        F.NoDisplay = NoDisplay;
        F.GLTried = GLMade;
        F.GLMade = GLMade;
        F.GLRenderer = GL;
        F.OtherAccelerated = Other;
        return F;
    };
    // KeepsRenderer wins even with no display; otherwise no display, or SDL's software renderer
    // asked for, gives the surface; a software OpenGL renderer gives the surface even beside
    // another accelerated one; a hardware OpenGL renderer gives the renderer; without OpenGL the
    // renderer is kept only when another accelerated one exists.
    struct TCase {
        const char* What;
        TDrawFacts Facts;
        TDrawKind Kind;
    } Cases[] = {
        {"the browser", Facts(true, true, false, "", false), TDrawKind::Renderer},
        {"no display", Facts(false, true, false, "", false), TDrawKind::Surface},
        {"SDL's software renderer asked for",
         [&] {
             // SoftwareAsked is not an argument of Facts, so this case sets it after building the
             // rest.
             TDrawFacts F = Facts(false, false, false, "", true);
             F.SoftwareAsked = true;
             return F;
         }(),
         TDrawKind::Surface},
        {"llvmpipe", Facts(false, false, true, "llvmpipe (LLVM 15.0.6, 256 bits)", false),
         TDrawKind::Surface},
        {"llvmpipe beside Direct3D", Facts(false, false, true, "llvmpipe", true),
         TDrawKind::Surface},
        {"a graphics processor", Facts(false, false, true, "Mesa Intel(R) UHD Graphics", false),
         TDrawKind::Renderer},
        {"no OpenGL, nothing else", Facts(false, false, false, "", false), TDrawKind::Surface},
        {"no OpenGL, Direct3D", Facts(false, false, false, "", true), TDrawKind::Renderer},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(AutomaticKind(C.Facts), C.Kind) << C.What;
}

TEST(TDrawChoiceTest, SdlsDummyDriverHasNoDisplay) {
    // Video must be started for FactsOf to look at the driver; its name is printed if the check
    // fails.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const TDrawFacts Facts = FactsOf(nullptr);
    EXPECT_TRUE(Facts.NoDisplay) << SDL_GetCurrentVideoDriver();
    EXPECT_EQ(AutomaticKind(Facts), TDrawKind::Surface);
    // The video subsystem is quit again so that later tests find it as they left it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// MAPGAME_DRAW set to Value while it lives, then as it was before.
class TDrawSettingScope {
public:
    // The earlier value is saved and written back on destruction; an unset variable comes back as
    // the empty string, which ReadDrawSetting treats as unset (both give no forcing and no
    // complaint).
    explicit TDrawSettingScope(const char* Value) {
        const char* Before = SDL_getenv("MAPGAME_DRAW");
        FBefore = Before ? Before : "";
        SDL_setenv("MAPGAME_DRAW", Value, 1);
    }
    ~TDrawSettingScope() { SDL_setenv("MAPGAME_DRAW", FBefore.c_str(), 1); }
    // Not copyable, since each copy would write the saved value back once more.
    TDrawSettingScope(const TDrawSettingScope&) = delete;
    TDrawSettingScope& operator=(const TDrawSettingScope&) = delete;

private:
    std::string FBefore;
};

// A form of the test's own with one drawing control over all of it.
struct TOneControl : TPlainFormRig {
    TOneControl() : TPlainFormRig(120, 80) {
        Draw = new TDXDraw(Form);
        Draw->SetParent(Form);
        // alClient makes the control cover the whole 120 x 80 form, so every window pixel comes
        // from it and AllPixels can check them all.
        Draw->SetAlign(alClient);
    }
    TDXDraw* Draw = nullptr;
};

TEST(TDrawChoiceTest, TheDrawingControlSaysWhichDeviceDraws) {
    struct TCase {
        const char* Setting;
        const char* Device;
        bool Complains;
    } Cases[] = {
        {"surface", "surface", false},
        {"renderer", "renderer", false},
        {"", "surface", false},   // automatic: the dummy driver has no renderer of its own
        {"gpu", "surface", true}, // not understood: automatic, and said so
    };
    for (const TCase& C : Cases) {
        // The setting is in place before the rig is built and shown, so the control reads it when
        // Show starts it; it is restored at the end of each pass.
        TDrawSettingScope Setting(C.Setting);
        TOneControl Rig;
        EXPECT_EQ(Rig.Draw->GetDrawingDevice(), "") << "before the start";
        // stderr is captured only around Show, where an unknown setting is reported in one line.
        testing::internal::CaptureStderr();
        Rig.Show();
        const std::string Said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(Rig.Draw->GetInitialized()) << C.Setting;
        EXPECT_EQ(Rig.Draw->GetDrawingDevice(), C.Device) << C.Setting;
        EXPECT_EQ(Said.find("accepted: surface, renderer") != std::string::npos, C.Complains)
            << C.Setting << ": " << Said;
        // It draws: a fill reaches the window.
        Rig.Draw->GetSurface()->Fill(0x0000FF);
        Rig.Draw->Flip();
        EXPECT_TRUE(AllPixels(WindowPixels(*Rig.Form), 0xFFFF0000u)) << C.Setting;
        // Finalize stops the control, after which it names no device again.
        Rig.Draw->Finalize();
        EXPECT_EQ(Rig.Draw->GetDrawingDevice(), "") << "after the stop";
    }
}

TEST(TDrawChoiceTest, EveryControlOnAWindowDrawsWithTheWindowsDevice) {
    for (const char* First : {"surface", "renderer"}) {
        const std::string Other = std::string(First) == "surface" ? "renderer" : "surface";
        TOneControl Rig;
        auto* Second = new TDXDraw(Rig.Form);
        Second->SetParent(Rig.Form);
        Second->SetBounds(10, 10, 30, 20);
        // With AutoInitialize off, Show starts only the first control; the second is started by
        // hand after the setting has changed.
        Second->SetAutoInitialize(false);
        {
            // The inner scope ends right after Show, so the next scope sets the other name; the
            // second control must still take the device the window already has.
            TDrawSettingScope Setting(First);
            Rig.Show();
        }
        // The setting changed since: the window keeps the device it has.
        TDrawSettingScope Setting(Other.c_str());
        Second->Initialize();
        EXPECT_EQ(Rig.Draw->GetDrawingDevice(), First);
        EXPECT_EQ(Second->GetDrawingDevice(), First);
    }
}

TEST(TDrawChoiceTest, AWindowWithoutASurfaceOfItsOwnDrawsWithTheRendererUnlessForced) {
    struct TCase {
        const char* Setting;
        const char* Device; // empty: the start fails
    } Cases[] = {{"", "renderer"}, {"surface", ""}, {"renderer", "renderer"}};
    for (const TCase& C : Cases) {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        // The WindowSurface fault leaves the window without a surface of its own: the automatic
        // choice and a forced renderer still start, while a forced surface fails with one report.
        SetFault(TFault::WindowSurface, true);
        TDrawSettingScope Setting(C.Setting);
        TOneControl Rig;
        testing::internal::CaptureStderr();
        // As the application shows its main form: an error is reported.
        try {
            // The form is shown directly, and the exception is handed to the application's handler
            // as when a main form is shown, so the error lands in Reports.
            Rig.Form->Show();
        } catch (...) {
            Rig.App->HandleException();
        }
        const std::string Said = testing::internal::GetCapturedStderr();
        // Faults are cleared before the checks, so an ASSERT that returns early leaves none set
        // for the next case or test.
        ClearFaults();
        if (*C.Device) {
            ASSERT_TRUE(Rig.Draw->GetInitialized()) << C.Setting << ": " << Said;
            EXPECT_EQ(Rig.Draw->GetDrawingDevice(), C.Device) << C.Setting;
            EXPECT_TRUE(Rig.Reports.empty()) << C.Setting;
        } else {
            EXPECT_FALSE(Rig.Draw->GetInitialized()) << C.Setting;
            ASSERT_EQ(Rig.Reports.size(), 1u) << C.Setting;
            EXPECT_EQ(Rig.Reports[0].Message, "DirectDraw cannot be initialized.");
            // Beside the short message in Reports, stderr carries a longer line with SDL's own
            // error.
            EXPECT_NE(Said.find("DirectDraw cannot be initialized (SDL: "), std::string::npos)
                << Said;
        }
    }
}

// --- The same pixels on both devices ---------------------------------------

// Pictures with something of every kind: opaque, keyed on magenta, alpha.
TImage OpaquePicture() {
    // Red grows with X (0 to 200 in steps of 50), green with Y (0 to 240 in steps of 80) and blue
    // falls with X (200 to 80), so every pixel differs from each of its neighbours.
    TImage I = SolidImage(5, 4, 0);
    for (int32_t Y = 0; Y < 4; ++Y)
        for (int32_t X = 0; X < 5; ++X)
            I.At(X, Y) = 0xFF000000u | static_cast<uint32_t>(X * 50) << 16 |
                         static_cast<uint32_t>(Y * 80) << 8 | static_cast<uint32_t>(200 - X * 30);
    return I;
}
TImage KeyedPicture() {
    TImage I = OpaquePicture();
    // Three pixels become opaque magenta, the colour TScene keys on (0xFF00FF is magenta in either
    // byte order).
    I.At(0, 0) = I.At(4, 3) = I.At(2, 1) = 0xFFFF00FFu;
    return I;
}
TImage AlphaPicture() {
    TImage I = OpaquePicture();
    // Ten alphas cycle over the 20 pixels, among them 0, 1, 0x7F, 0x80, 0xFE and 0xFF, so both
    // devices blend at the extremes and around one half.
    const uint32_t Alphas[] = {0x00, 0x20, 0x40, 0x7F, 0x80, 0xC0, 0xE0, 0xFE, 0xFF, 0x01};
    for (std::size_t K = 0; K < I.Pixels.size(); ++K)
        I.Pixels[K] = (I.Pixels[K] & 0xFFFFFFu) | Alphas[K % 10] << 24;
    return I;
}

// A form with drawing controls at the given places, each with a list of
// the three pictures, started with the device named.
struct TScene : TPlainFormRig {
    // Setting is a member, made before the body calls Show, so the device is chosen while it is
    // set; it goes back only when the scene is destroyed.
    TScene(const char* Device, const std::vector<TRect>& Places, int32_t W = 160, int32_t H = 100)
        : TPlainFormRig(W, H), Setting(Device) {
        for (const TRect& P : Places) {
            auto* Draw = new TDXDraw(Form);
            Draw->SetParent(Form);
            Draw->SetBounds(P.Left, P.Top, P.Width(), P.Height());
            auto* List = new TDXImageList(Form);
            List->SetDXDraw(Draw);
            int32_t Index = 0;
            for (const TImage& Image : {OpaquePicture(), KeyedPicture(), AlphaPicture()}) {
                TPictureCollectionItem& Item = List->Items().Add();
                Item.Picture.LoadFromPixels(Image.Width, Image.Height, Image.Pixels.data());
                // Only the second picture is keyed; the first and third are drawn with the key
                // turned off.
                Item.Transparent = Index == 1;
                Item.TransparentColor = 0xFF00FF;
                ++Index;
            }
            Draws.push_back(Draw);
            Lists.push_back(List);
        }
        Show();
    }
    TDrawSettingScope Setting;
    std::vector<TDXDraw*> Draws;
    std::vector<TDXImageList*> Lists;
};

// Draws a frame of everything onto control K of the scene; Turned: also
// the orientations with a diagonal flip.
void DrawEverything(TScene& S, std::size_t K, TColor Ground, bool Turned = true) {
    TDirectDrawSurface& Surface = *S.Draws[K]->GetSurface();
    Surface.Fill(Ground);
    Surface.FillRect(TRect{2, 2, 30, 12}, 0x336699);
    // Copies go in columns 7 pixels apart, starting a new band 22 pixels lower when X passes the
    // width minus 8.
    int32_t X = 1, Y = 14;
    for (int32_t I = 0; I < 3; ++I) {
        TPictureCollectionItem& Item = S.Lists[K]->Items()[I];
        // With Turned false the loop stops at 4, leaving out every orientation that includes
        // pfDiagonal (bit value 4).
        for (int32_t Flips = 0; Flips < (Turned ? 8 : 4); ++Flips) {
            TPatternFlips F;
            if (Flips & 1) F.Include(pfHorizontal);
            if (Flips & 2) F.Include(pfVertical);
            if (Flips & 4) F.Include(pfDiagonal);
            Item.Draw(&Surface, X, Y, 0, F);
            // The same copy not blended, and one clipped by the edge.
            const TDirectDrawSurface& Picture = *Item.GetPatternSurface();
            // Below each draw, 7 pixels lower, the same orientation is copied again; 14 lower,
            // first a 3 x 2 part of the picture and then the whole picture beside it.
            Surface.Draw(X, Y + 7, Picture, TRect{0, 0, 5, 4}, false, F);
            Surface.Draw(X, Y + 14, Picture, TRect{1, 1, 4, 3}, false);
            Surface.Draw(X + 5, Y + 14, Picture, TRect{0, 0, 5, 4}, true);
            X += 7;
            if (X > Surface.GetWidth() - 8) X = 1, Y += 22;
        }
    }
    // Placed 3 and 2 pixels from the far edges, only a 3 x 2 corner of the 5 x 4 alpha picture
    // lands on the surface; the rest is clipped.
    Surface.Draw(Surface.GetWidth() - 3, Surface.GetHeight() - 2,
                 *S.Lists[K]->Items()[2].GetPatternSurface(), TRect{0, 0, 5, 4}, true,
                 TPatternFlips{});
    Surface.TextOut(3, Y + 20, "Ag\xC3\xA9 Map", 0xFFFFFF);
    Surface.TextOut(40, Y + 22, "tinted", 0x40C080);
    // Text starting at (-4, -6) is clipped at the top-left corner; 0x0000FF is red.
    Surface.TextOut(-4, -6, "edge", 0x0000FF);
}

struct TFrames {
    TImage Window;
    std::vector<TImage> Surfaces;
};

// Each control's surface is read first, in the order of S.Draws, and then the window as a whole.
TFrames Frames(TScene& S) {
    TFrames F;
    for (TDXDraw* Draw : S.Draws)
        F.Surfaces.push_back(ReadBack(*Draw->GetSurface()));
    F.Window = WindowPixels(*S.Form);
    return F;
}

// The first differing pixel of A and B, for the failure message.
std::string FirstDifference(const TImage& A, const TImage& B) {
    // Sizes are compared first, so At never reads past the smaller image.
    if (A.Width != B.Width || A.Height != B.Height) return "the sizes differ";
    for (int32_t Y = 0; Y < A.Height; ++Y)
        for (int32_t X = 0; X < A.Width; ++X)
            if (A.At(X, Y) != B.At(X, Y)) {
                char Text[96];
                // The labels take A as the renderer's frame and B as the surface's, the order
                // ExpectSame passes them in.
                SDL_snprintf(Text, sizeof Text, "first at (%d, %d): renderer %08X, surface %08X", X,
                             Y, A.At(X, Y), B.At(X, Y));
                return Text;
            }
    return "none";
}

void ExpectSame(const TFrames& R, const TFrames& S, const std::string& What) {
    EXPECT_EQ(DifferingPixels(R.Window, S.Window), 0u)
        << What << ", the window: " << FirstDifference(R.Window, S.Window);
    // ASSERT stops before the loop indexes past the end when the numbers of surfaces differ.
    ASSERT_EQ(R.Surfaces.size(), S.Surfaces.size());
    for (std::size_t K = 0; K < R.Surfaces.size(); ++K)
        EXPECT_EQ(DifferingPixels(R.Surfaces[K], S.Surfaces[K]), 0u)
            << What << ", surface " << K << ": " << FirstDifference(R.Surfaces[K], S.Surfaces[K]);
}

// Runs Steps on a fresh scene drawn by each device and compares what they
// show after each step.
void Compare(const std::vector<TRect>& Places,
             const std::vector<std::pair<std::string, std::function<void(TScene&)>>>& Steps) {
    std::vector<TFrames> Renderer, Surface;
    for (const char* Device : {"renderer", "surface"}) {
        // Each device gets a fresh scene; it is destroyed at the end of the pass, which restores
        // MAPGAME_DRAW before the next device.
        TScene S(Device, Places);
        for (TDXDraw* Draw : S.Draws) {
            ASSERT_TRUE(Draw->GetInitialized()) << Device;
            ASSERT_EQ(Draw->GetDrawingDevice(), Device);
        }
        // A report during the start would mean the scenes differ before any step runs.
        ASSERT_TRUE(S.Reports.empty()) << S.Reports.front().Message;
        for (const auto& Step : Steps) {
            Step.second(S);
            (std::string(Device) == "renderer" ? Renderer : Surface).push_back(Frames(S));
        }
    }
    for (std::size_t I = 0; I < Steps.size(); ++I)
        ExpectSame(Renderer[I], Surface[I], Steps[I].first);
}

// (Frames in the window draw no diagonal flips: SDL's software renderer
// draws some of them wrongly straight into the window, where the renderer
// device draws a frame that covers the last one.)
TEST(TSamePixelsTest, EveryKindOfCopyAndTextDrawsAlike) {
    // The first two steps are flipped to the window; the third draws every orientation and the
    // fourth adds text, neither presented, so for those two the window keeps the second frame
    // while the surfaces must still agree.
    Compare({TRect{0, 0, 160, 100}},
            {{"a frame of everything",
              [](TScene& S) {
                  DrawEverything(S, 0, 0x202020, false);
                  S.Draws[0]->Flip();
              }},
             {"drawn again over a light ground",
              [](TScene& S) {
                  DrawEverything(S, 0, 0xE0F0FF, false);
                  S.Draws[0]->Flip();
              }},
             {"every orientation, read back before it is presented",
              [](TScene& S) { DrawEverything(S, 0, 0x405060); }},
             {"text over text, not presented",
              [](TScene& S) { S.Draws[0]->GetSurface()->TextOut(5, 5, "over", 0x8080FF); }}});
}

TEST(TSamePixelsTest, SeveralControlsOverlappingAndMovedDrawAlike) {
    // Bounds are given as left, top, right, bottom: the second control, 30 x 30 at (60, 30), lies
    // wholly over the first, which spans 5 to 90 by 5 to 70.
    Compare({TRect{5, 5, 90, 70}, TRect{60, 30, 90, 60}},
            {{"both drawn and flipped",
              [](TScene& S) {
                  DrawEverything(S, 0, 0x102030, false);
                  DrawEverything(S, 1, 0x302010, false);
                  S.Draws[0]->Flip();
                  S.Draws[1]->Flip();
              }},
             {"the first one redrawn and presented alone",
              [](TScene& S) {
                  // Both surfaces change but only the first is presented, so the two devices must
                  // agree on what an unpresented change on an overlapping control shows.
                  S.Draws[0]->GetSurface()->FillRect(TRect{70, 40, 90, 60}, 0x00FF00);
                  S.Draws[1]->GetSurface()->FillRect(TRect{0, 0, 10, 10}, 0xFF0000);
                  S.Draws[0]->Present();
              }},
             {"the second one moved",
              [](TScene& S) {
                  S.Draws[1]->SetBounds(40, 20, 90, 60);
                  // Waiting events are handled before the flip, so both devices flip after the
                  // same move and resize to 90 x 60.
                  S.HandleWaitingEvents();
                  S.Draws[1]->Flip();
              }},
             {"the first one hidden", [](TScene& S) {
                  S.Draws[0]->SetVisible(false);
                  S.HandleWaitingEvents();
                  S.Draws[1]->Flip();
              }}});
}

TEST(TSamePixelsTest, AResizedWindowDrawsAlike) {
    Compare({TRect{0, 0, 160, 100}},
            {{"before",
              [](TScene& S) {
                  // alClient makes the control follow the window's size in the steps that follow.
                  S.Draws[0]->SetAlign(alClient);
                  DrawEverything(S, 0, 0x204060, false);
                  S.Draws[0]->Flip();
              }},
             {"wider and lower",
              [](TScene& S) {
                  // The size event is pushed and the window resized as well; after the events are
                  // handled, the surface must already be 200 wide before anything is drawn.
                  ASSERT_TRUE(PushWindowEvent(*S.Form, SDL_WINDOWEVENT_SIZE_CHANGED, 200, 130));
                  SDL_SetWindowSize(static_cast<SDL_Window*>(S.Form->GetHandle()), 200, 130);
                  S.HandleWaitingEvents();
                  ASSERT_TRUE(S.Draws[0]->CanDraw());
                  ASSERT_EQ(S.Draws[0]->GetSurface()->GetWidth(), 200);
                  DrawEverything(S, 0, 0x604020, false);
                  S.Draws[0]->Flip();
              }},
             {"smaller", [](TScene& S) {
                  ASSERT_TRUE(PushWindowEvent(*S.Form, SDL_WINDOWEVENT_SIZE_CHANGED, 90, 60));
                  SDL_SetWindowSize(static_cast<SDL_Window*>(S.Form->GetHandle()), 90, 60);
                  S.HandleWaitingEvents();
                  ASSERT_TRUE(S.Draws[0]->CanDraw());
                  DrawEverything(S, 0, 0x406020, false);
                  S.Draws[0]->Flip();
              }}});
}

TEST(TSamePixelsTest, AFrameThatChangesLittleShowsOnlyItsChange) {
    // After a whole frame, a small change: the window shows it, and what
    // another window left elsewhere on it stays (only the change is
    // updated), on the surface device; the same frame as the renderer's.
    TScene S("surface", {TRect{0, 0, 160, 100}});
    DrawEverything(S, 0, 0x202020, false);
    S.Draws[0]->Flip();
    TImage Expected = WindowPixels(*S.Form);
    // The window's own surface stands for the screen: a rectangle filled straight on it stands for
    // what another window left there.
    SDL_Surface* Screen = SDL_GetWindowSurface(static_cast<SDL_Window*>(S.Form->GetHandle()));
    ASSERT_NE(Screen, nullptr);
    // This rectangle, 20 x 20 at (100, 60), lies well away from the square from (10, 10) to (20,
    // 20) changed next.
    SDL_Rect Far{100, 60, 20, 20};
    SDL_FillRect(Screen, &Far, SDL_MapRGB(Screen->format, 1, 2, 3));
    S.Draws[0]->GetSurface()->FillRect(TRect{10, 10, 20, 20}, 0x00FF00);
    S.Draws[0]->Flip();
    Paste(Expected, SolidImage(10, 10, 0xFF00FF00u), 10, 10);
    // The far rectangle must still show colour 1, 2, 3, since only the changed square is put on
    // the window.
    Paste(Expected, SolidImage(20, 20, 0xFF010203u), 100, 60);
    EXPECT_EQ(DifferingPixels(WindowPixels(*S.Form), Expected), 0u);
}

} // namespace

namespace {

TEST(TSamePixelsTest, AFrameThatRepeatsTheLastIsNotPutAgainOnEitherDevice) {
    // What another window left on this one stays until the frame changes
    // (or the window is uncovered): the same frame drawn again, text and
    // alpha pictures in it, is not presented again.
    for (const char* Device : {"renderer", "surface"}) {
        TScene S(Device, {TRect{0, 0, 160, 100}});
        DrawEverything(S, 0, 0x202020, false);
        S.Draws[0]->Flip();
        SDL_Surface* Screen = SDL_GetWindowSurface(static_cast<SDL_Window*>(S.Form->GetHandle()));
        ASSERT_NE(Screen, nullptr);
        // The whole window is filled with colour 1, 2, 3; a repeat of the last frame must leave
        // all of it as it is.
        ASSERT_EQ(SDL_FillRect(Screen, nullptr, SDL_MapRGB(Screen->format, 1, 2, 3)), 0);
        DrawEverything(S, 0, 0x202020, false);
        S.Draws[0]->Flip();
        EXPECT_TRUE(AllPixels(WindowPixels(*S.Form), 0xFF010203u)) << Device;
        // One pixel more: the frame shows.
        DrawEverything(S, 0, 0x202020, false);
        // One pixel changed to red makes the frame differ, so it is put on the window and (0, 0)
        // must read red.
        S.Draws[0]->GetSurface()->FillRect(TRect{0, 0, 1, 1}, 0x0000FF);
        S.Draws[0]->Flip();
        EXPECT_EQ(WindowPixels(*S.Form).At(0, 0), 0xFFFF0000u) << Device;
    }
}

} // namespace
