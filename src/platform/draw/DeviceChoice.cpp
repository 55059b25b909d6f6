// The choice of drawing device: the setting, the automatic choice and the
// device that forms make, which becomes the kind chosen for its window.
#include "draw/DeviceChoice.h"

#include "draw/renderer/RenderDevice.h"
#include "draw/renderer/WindowRenderer.h"
#include "draw/surface/SurfaceDevice.h"
#include "draw/surface/WindowSurface.h"
#include "os/Os.h"
#include "window/Video.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

namespace mapgame {

TDrawSetting ReadDrawSetting(const char* Value) {
    TDrawSetting Setting;
    if (!Value || !*Value) return Setting;
    if (std::strcmp(Value, "surface") == 0) {
        Setting.Forced = true;
        Setting.Kind = TDrawKind::Surface;
    } else if (std::strcmp(Value, "renderer") == 0) {
        Setting.Forced = true;
        Setting.Kind = TDrawKind::Renderer;
    } else {
        Setting.Complaint = std::string("MAPGAME_DRAW=") + Value +
                            " is not understood (accepted: surface, renderer); choosing by itself";
    }
    return Setting;
}

bool SoftwareRasteriser(const std::string& GLRenderer) {
    std::string Lower = GLRenderer;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    for (const char* Name : {"llvmpipe", "softpipe", "swiftshader"})
        if (Lower.find(Name) != std::string::npos) return true;
    return false;
}

TDrawKind AutomaticKind(const TDrawFacts& Facts) {
    if (Facts.KeepsRenderer) return TDrawKind::Renderer;
    if (Facts.NoDisplay || Facts.SoftwareAsked) return TDrawKind::Surface;
    if (Facts.GLMade)
        return SoftwareRasteriser(Facts.GLRenderer) ? TDrawKind::Surface : TDrawKind::Renderer;
    return Facts.OtherAccelerated ? TDrawKind::Renderer : TDrawKind::Surface;
}

TDrawFacts FactsOf(SDL_Window* Window) {
    TDrawFacts Facts;
    Facts.KeepsRenderer = os::KeepsRenderer();
    if (Facts.KeepsRenderer) return Facts;
    const char* Driver = SDL_GetCurrentVideoDriver();
    Facts.NoDisplay =
        !Driver || std::strcmp(Driver, "dummy") == 0 || std::strcmp(Driver, "offscreen") == 0;
    if (Facts.NoDisplay) return Facts;
    const char* Asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    Facts.SoftwareAsked = Asked && SDL_strcasecmp(Asked, "software") == 0;
    if (Facts.SoftwareAsked) return Facts;
    // The renderer string of OpenGL's context on this window: what SDL's
    // OpenGL renderer would draw with.
    if (Window && (SDL_GetWindowFlags(Window) & SDL_WINDOW_OPENGL)) {
        Facts.GLTried = true;
        if (SDL_GLContext Context = SDL_GL_CreateContext(Window)) {
            void* GetString = SDL_GL_GetProcAddress("glGetString");
            const char* Name = GetString ? os::CallGLGetString(GetString, 0x1F01) : nullptr;
            Facts.GLMade = Name != nullptr;
            if (Name) Facts.GLRenderer = Name;
            SDL_GL_DeleteContext(Context);
        }
    }
    for (int I = 0; I < SDL_GetNumRenderDrivers(); ++I) {
        SDL_RendererInfo Info{};
        if (SDL_GetRenderDriverInfo(I, &Info) != 0 || !Info.name) continue;
        if (std::strcmp(Info.name, "software") != 0 && std::strncmp(Info.name, "opengl", 6) != 0)
            Facts.OtherAccelerated = true;
    }
    return Facts;
}

namespace {

// The automatic choice, once made.
std::optional<TDrawKind>& ChosenByItself() {
    static std::optional<TDrawKind> Kind;
    return Kind;
}

std::unique_ptr<TDrawDevice> MakeOfKind(TDrawKind Kind) {
    return Kind == TDrawKind::Surface ? MakeSurfaceDevice() : MakeRenderDevice();
}

// A device of either kind: a renderer device until it opens on a window,
// then the kind chosen for that window. What was asked of it before (its
// placer, its font, its video) carries over to the device it becomes.
class TChosenDevice final : public TDrawDevice {
public:
    TChosenDevice() : FImpl(MakeRenderDevice()) {}
    ~TChosenDevice() override = default;
    TChosenDevice(const TChosenDevice&) = delete;
    TChosenDevice& operator=(const TChosenDevice&) = delete;

    TDeviceResult StartVideo() override {
        TDeviceResult Result = FImpl->StartVideo();
        if (Result.Ok()) FVideo = true;
        return Result;
    }
    TDeviceResult Open(TWindowHandle Window) override;
    void SetPlacer(const TSurfacePlacer* Placer) override {
        FPlacer = Placer;
        FImpl->SetPlacer(Placer);
    }
    void Close() override {
        FImpl->Close();
        FVideo = false;
        FChosen = false;
    }
    bool IsOpen() const override { return FImpl->IsOpen(); }
    TDeviceResult MakeSurface(const TDeviceRect& Control, TColor Around) override {
        return FImpl->MakeSurface(Control, Around);
    }
    void DropSurface() override { FImpl->DropSurface(); }
    bool SurfaceLost() const override { return FImpl->SurfaceLost(); }
    int SurfaceWidth() const override { return FImpl->SurfaceWidth(); }
    int SurfaceHeight() const override { return FImpl->SurfaceHeight(); }
    void Fill(TColor Color) override { FImpl->Fill(Color); }
    void FillRect(const TDeviceRect& Dst, TColor Color) override { FImpl->FillRect(Dst, Color); }
    void Copy(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
              bool Blend) override {
        FImpl->Copy(Source, Src, Dst, Blend);
    }
    void CopyFlipped(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
                     bool Blend, uint8_t Flip) override {
        FImpl->CopyFlipped(Source, Src, Dst, Blend, Flip);
    }
    TDeviceResult SetFont(const std::string& FileName, int Size) override {
        TDeviceResult Result = FImpl->SetFont(FileName, Size);
        if (Result.Ok()) {
            FHasFont = true;
            FFontFile = FileName;
            FFontSize = Size;
        }
        return Result;
    }
    void DrawText(int X, int Y, const std::string& Text, TColor Color) override {
        FImpl->DrawText(X, Y, Text, Color);
    }
    void MeasureText(const std::string& Text, int& Width, int& Height) override {
        FImpl->MeasureText(Text, Width, Height);
    }
    bool ReadSurface(std::vector<uint32_t>& Pixels) override { return FImpl->ReadSurface(Pixels); }
    void Present(bool Wait, const TDeviceRect& Control, TColor Around) override {
        FImpl->Present(Wait, Control, Around);
    }
    void PresentBeforePaint(const TDeviceRect& Control, TColor Around) override {
        FImpl->PresentBeforePaint(Control, Around);
    }
    void MarkScreenStale() override { FImpl->MarkScreenStale(); }
    const char* Kind() const override { return FChosen ? FImpl->Kind() : ""; }
    TDeviceResult MakeSheet(const std::vector<TSheetPicture>& Pictures,
                            std::shared_ptr<TPictureSheet>& Sheet, std::vector<TDeviceRect>& Places,
                            std::vector<TDeviceRect>& Turned) override {
        return FImpl->MakeSheet(Pictures, Sheet, Places, Turned);
    }

private:
    // Becomes a device of Kind (closed), unless it is one already.
    void Become(TDrawKind Kind);

    std::unique_ptr<TDrawDevice> FImpl;
    const TSurfacePlacer* FPlacer = nullptr;
    bool FVideo = false;  // the video was started for this device
    bool FChosen = false; // open, with the kind chosen for its window
    bool FHasFont = false;
    std::string FFontFile;
    int FFontSize = 0;
};

void TChosenDevice::Become(TDrawKind Kind) {
    const bool IsSurface = std::strcmp(FImpl->Kind(), "surface") == 0;
    if (IsSurface == (Kind == TDrawKind::Surface)) return;
    std::unique_ptr<TDrawDevice> Made = MakeOfKind(Kind);
    Made->SetPlacer(FPlacer);
    // The font chosen before was read once already.
    if (FHasFont) static_cast<void>(Made->SetFont(FFontFile, FFontSize));
    // Started before the other one stops, so that SDL's video stays up.
    if (FVideo) FVideo = Made->StartVideo().Ok();
    FImpl->Close();
    FImpl = std::move(Made);
}

TDeviceResult TChosenDevice::Open(TWindowHandle Window) {
    SDL_Window* Native = NativeWindow(Window);
    bool Automatic = false;
    TDrawKind Kind = TDrawKind::Renderer;
    // The devices already on the window say what it draws with.
    if (TWindowSurface::Held(Native)) {
        Kind = TDrawKind::Surface;
    } else if (TWindowRenderer::Held(Native)) {
        Kind = TDrawKind::Renderer;
    } else {
        // Asked once per window: by the first device to open on it.
        const TDrawSetting Setting = ReadDrawSetting(SDL_getenv("MAPGAME_DRAW"));
        if (!Setting.Complaint.empty()) LogLine(Setting.Complaint);
        if (Setting.Forced) {
            Kind = Setting.Kind;
        } else {
            Automatic = true;
            std::optional<TDrawKind>& Chosen = ChosenByItself();
            if (!Chosen) Chosen = AutomaticKind(FactsOf(Native));
            Kind = *Chosen;
        }
    }
    Become(Kind);
    TDeviceResult Result = FImpl->Open(Window);
    if (!Result.Ok() && Automatic && Kind == TDrawKind::Surface) {
        // No window surface here: the renderer draws instead.
        Become(TDrawKind::Renderer);
        Result = FImpl->Open(Window);
    }
    FChosen = Result.Ok();
    return Result;
}

} // namespace

std::unique_ptr<TDrawDevice> MakeChosenDevice() {
    return std::make_unique<TChosenDevice>();
}

} // namespace mapgame
