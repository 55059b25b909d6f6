// The recording drawing device: every call logged, sheets laid out in one
// row, nothing drawn.
#include "RecordingDevice.h"

#include <algorithm>

namespace mapgame {

namespace {

// The recording each new device writes into. MakeRecordingDevice dereferences it, so devices are
// to be made only between InstallRecordingDevice and UninstallRecordingDevice.
TRecording* GRecording = nullptr;

// A sheet without pixels that reports itself usable, so copies from it reach the device and get
// recorded.
class TRecordedSheet final : public TPictureSheet {
public:
    bool Usable() const override { return true; }
};

// Calls that open, make, draw or present are appended to the shared log. The steps that can fail
// do so while FailAt names their step. The surface is only a size with no pixels.
class TRecordingDevice final : public TDrawDevice {
public:
    explicit TRecordingDevice(TRecording& Recording) : FLog(Recording) {}

    TDeviceResult StartVideo() override { return Step("StartVideo", TDeviceStep::Video); }
    // A failed Open leaves the device closed, and IsOpen and Kind report it that way.
    TDeviceResult Open(TWindowHandle) override {
        TDeviceResult Result = Step("Open", TDeviceStep::Screen);
        FOpen = Result.Ok();
        return Result;
    }
    void SetPlacer(const TSurfacePlacer* Placer) override { FPlacer = Placer; }
    // Closing also forgets the surface size, so ReadSurface afterwards returns false.
    void Close() override {
        Note("Close");
        FOpen = false;
        FW = FH = 0;
    }
    bool IsOpen() const override { return FOpen; }

    TDeviceResult MakeSurface(const TDeviceRect& Control) override {
        TRecordedCall Call;
        Call.What = "MakeSurface";
        Call.Dst = Control;
        // Logged before the failure check, so a failed attempt still appears in Calls.
        FLog.Calls.push_back(Call);
        if (FLog.FailAt == TDeviceStep::Surface) return Failed(TDeviceStep::Surface);
        // The size is clamped to at least 1 x 1, so a 0 x 40 control gets a 1 x 40 surface. A new
        // surface starts out not lost.
        FW = std::max(Control.W, 1);
        FH = std::max(Control.H, 1);
        FLost = false;
        return {};
    }
    void DropSurface() override {
        Note("DropSurface");
        FW = FH = 0;
    }
    bool SurfaceLost() const override { return FLost; }
    int SurfaceWidth() const override { return FW; }
    int SurfaceHeight() const override { return FH; }

    void Fill(TColor Color) override {
        TRecordedCall Call;
        Call.What = "Fill";
        Call.Color = Color;
        FLog.Calls.push_back(Call);
    }
    void FillRect(const TDeviceRect& Dst, TColor Color) override {
        TRecordedCall Call;
        Call.What = "FillRect";
        Call.Dst = Dst;
        Call.Color = Color;
        FLog.Calls.push_back(Call);
    }
    void Copy(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
              bool Blend) override {
        RecordCopy("Copy", Source, Src, Dst, Blend, 0);
    }
    void CopyFlipped(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
                     bool Blend, uint8_t Flip) override {
        RecordCopy("CopyFlipped", Source, Src, Dst, Blend, Flip);
    }

    TDeviceResult SetFont(const std::string& FileName, int) override {
        TRecordedCall Call;
        Call.What = "SetFont";
        Call.Text = FileName;
        FLog.Calls.push_back(Call);
        return {};
    }
    void DrawText(int X, int Y, const std::string& Text, TColor Color) override {
        TRecordedCall Call;
        Call.What = "DrawText";
        // The text's position is carried in Dst, with zero size.
        Call.Dst = TDeviceRect{X, Y, 0, 0};
        Call.Text = Text;
        Call.Color = Color;
        FLog.Calls.push_back(Call);
    }
    // Every character 6 x 10 pixels.
    void MeasureText(const std::string& Text, int& Width, int& Height) override {
        // Six pixels per byte: "abc" measures 18 x 10, and the empty string 0 x 0.
        Width = static_cast<int>(Text.size()) * 6;
        Height = Text.empty() ? 0 : 10;
    }
    bool ReadSurface(std::vector<uint32_t>& Pixels) override {
        Note("ReadSurface");
        // Zeros, FW x FH of them; the result is false when there is no surface, as after Close or
        // DropSurface.
        Pixels.assign(static_cast<std::size_t>(FW) * static_cast<std::size_t>(FH), 0);
        return FW > 0;
    }

    void Present(bool Wait) override {
        TRecordedCall Call;
        Call.What = "Present";
        Call.Wait = Wait;
        // Records where the placer says the surface shows, when a placer is set.
        if (FPlacer) Call.Place = FPlacer->SurfacePlace();
        FLog.Calls.push_back(Call);
        // With LoseSurfaces on, SurfaceLost turns true after this present is logged and stays so
        // until the next MakeSurface.
        if (FLog.LoseSurfaces) FLost = true;
    }
    void PresentBeforePaint() override {
        TRecordedCall Call;
        Call.What = "PresentBeforePaint";
        if (FPlacer) Call.Place = FPlacer->SurfacePlace();
        FLog.Calls.push_back(Call);
        if (FLog.LoseSurfaces) FLost = true;
    }
    void MarkScreenStale() override { Note("MarkScreenStale"); }
    const char* Kind() const override { return FOpen ? "recording" : ""; }

    // The pictures side by side in one row, in their order, and each of them
    // turned (its width and height swapped) side by side in a row below.
    TDeviceResult MakeSheet(const std::vector<TSheetPicture>& Pictures,
                            std::shared_ptr<TPictureSheet>& Sheet, std::vector<TDeviceRect>& Places,
                            std::vector<TDeviceRect>& Turned) override {
        Note("MakeSheet");
        Places.clear();
        Turned.clear();
        // Fails before laying anything out, leaving Places and Turned empty.
        if (FLog.FailAt == TDeviceStep::Surface) return Failed(TDeviceStep::Surface);
        int X = 0, Row = 0;
        for (std::size_t I = 0; I < Pictures.size(); ++I) {
            int W = Pictures[I].Width, H = Pictures[I].Height;
            if (W <= 0 || H <= 0) {
                // A picture without a size of its own takes the test's size for its index, or 8 x
                // 8 past the end.
                const TDeviceRect Size =
                    I < FLog.PictureSizes.size() ? FLog.PictureSizes[I] : TDeviceRect{0, 0, 8, 8};
                W = Size.W;
                H = Size.H;
            }
            Places.push_back(TDeviceRect{X, 0, W, H});
            X += W;
            // Row ends as the largest side of any picture, and the turned row begins at that
            // height.
            Row = std::max(Row, std::max(W, H));
        }
        X = 0;
        for (const TDeviceRect& P : Places) {
            // Pictures 32 x 16 and 8 x 24 lie at (0,0,32,16) and (32,0,8,24); Row is 32, so the
            // turned ones are (0,32,16,32) and (16,32,24,8).
            Turned.push_back(TDeviceRect{X, Row, P.H, P.W});
            X += P.H;
        }
        // A new sheet object per call, so Copy records can be told apart by sheet pointer.
        Sheet = std::make_shared<TRecordedSheet>();
        return {};
    }

private:
    void Note(const char* What) {
        TRecordedCall Call;
        Call.What = What;
        FLog.Calls.push_back(Call);
    }
    TDeviceResult Failed(TDeviceStep Step) const {
        return TDeviceResult{Step, "failed as the test asked"};
    }
    // Logged first, then failed when FailAt matches, as MakeSurface does.
    TDeviceResult Step(const char* What, TDeviceStep Step) {
        Note(What);
        if (FLog.FailAt == Step) return Failed(Step);
        return {};
    }
    void RecordCopy(const char* What, const TPictureSheet& Source, const TDeviceRect& Src,
                    const TDeviceRect& Dst, bool Blend, uint8_t Flip) {
        TRecordedCall Call;
        Call.What = What;
        // Only the address is stored, for telling which sheet a copy used.
        Call.Sheet = &Source;
        Call.Src = Src;
        Call.Dst = Dst;
        Call.Blend = Blend;
        Call.Flip = Flip;
        FLog.Calls.push_back(Call);
    }

    TRecording& FLog;
    const TSurfacePlacer* FPlacer = nullptr;
    bool FOpen = false;
    bool FLost = false;
    int FW = 0, FH = 0;
};

std::unique_ptr<TDrawDevice> MakeRecordingDevice() {
    return std::make_unique<TRecordingDevice>(*GRecording);
}

} // namespace

// Copies of the matching calls in log order; empty when none match.
std::vector<TRecordedCall> TRecording::Named(const std::string& What) const {
    std::vector<TRecordedCall> Found;
    for (const TRecordedCall& C : Calls)
        if (C.What == What) Found.push_back(C);
    return Found;
}

void InstallRecordingDevice(TRecording& Recording) {
    // Set before the maker is installed, so the first device made finds the recording.
    GRecording = &Recording;
    SetDrawDeviceMaker(&MakeRecordingDevice);
}

void UninstallRecordingDevice() {
    // The maker is cleared first, so no device can be made once the pointer is null.
    SetDrawDeviceMaker(nullptr);
    GRecording = nullptr;
}

} // namespace mapgame
