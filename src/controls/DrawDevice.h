// Private to the platform: what a drawing control asks of the window
// system's drawing device. The control tree and the drawing control know
// only this interface; the window system (src/platform's SDL back end)
// installs the maker of its device when its first form is made. A program
// or a test that has no window system gets no device, and its drawing
// controls stay models: they never start their drawing system.
#pragma once

#include <mapgame/Controls.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

// The step of the drawing system that failed, in the order they are taken.
enum class TDeviceStep {
    None,
    Video,          // the window system's video (or no window system at all)
    Renderer,       // any renderer for the window
    TargetTextures, // rendering to textures
    Output,         // the renderer's output
    Clipper,        // clipping output to the control
    Surface,        // the drawing surface or a picture sheet
};

struct TDeviceResult {
    TDeviceStep Failed = TDeviceStep::None;
    std::string Reason; // the window system's reason, or that a test injected the failure
    bool Ok() const { return Failed == TDeviceStep::None; }
};

// A rectangle in pixels: top-left corner and size.
struct TDeviceRect {
    int X = 0, Y = 0, W = 0, H = 0;
};

// One picture to put on a sheet: Width x Height pixels as 0xAARRGGBB, row by
// row. A picture with Alpha keeps its pixels' alpha; others are opaque, and
// keyed ones leave their key colour (0x00BBGGRR) out.
struct TSheetPicture {
    const uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0;
    bool Keyed = false;
    TColor Key = 0;
    bool Alpha = false;
};

// The mirroring of a copy, as bits. A sheet also holds each picture turned
// (x and y swapped), so that every orientation of a picture is a mirrored
// copy of one of the two.
enum : uint8_t { kFlipHorizontal = 1, kFlipVertical = 2 };

// Pictures side by side on one texture of a device, shared by the surfaces
// cut from it. When the last one lets go, draws still recorded from it are
// carried out first.
class TPictureSheet {
public:
    virtual ~TPictureSheet() = default;
    // False once the device has closed and taken the texture with it: the
    // sheet draws nothing from then on.
    virtual bool Usable() const = 0;
};

// The drawing device of one window. Every step that can fail returns a
// result naming the step and the reason; the caller decides what to make of
// it. Draws are recorded and carried out when the surface is presented or
// read; rectangles given to them are already clipped.
class TDrawDevice {
public:
    virtual ~TDrawDevice() = default;

    // Starts the window system's video for this device; stopped by Close.
    virtual TDeviceResult StartVideo() = 0;
    // Makes the renderer of Window (a form's window, made already) and sets
    // up pacing for the window's display.
    virtual TDeviceResult Open(TWindowHandle Window) = 0;
    // Frees the drawing surface and the renderer and stops the video if
    // this device started it. Safe to repeat; the device can open again.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // (Re)makes the drawing surface: Control.W x Control.H, black, shown at
    // Control's place in the window; the rest of the window shows Around.
    virtual TDeviceResult MakeSurface(const TDeviceRect& Control, TColor Around) = 0;
    // Forgets the drawing surface, carrying out no recorded draw.
    virtual void DropSurface() = 0;
    // The surface's contents could not be kept; they stay lost until the
    // surface is made again.
    virtual bool SurfaceLost() const = 0;
    virtual int SurfaceWidth() const = 0;
    virtual int SurfaceHeight() const = 0;

    virtual void Fill(TColor Color) = 0;
    virtual void FillRect(const TDeviceRect& Dst, TColor Color) = 0;
    // Copies Src of a sheet this device made to Dst on the drawing surface.
    virtual void Copy(const TPictureSheet& Source, const TDeviceRect& Src, const TDeviceRect& Dst,
                      bool Blend) = 0;
    // Copies Src mirrored by Flip (kFlip* bits) to Dst, of Src's size.
    virtual void CopyFlipped(const TPictureSheet& Source, const TDeviceRect& Src,
                             const TDeviceRect& Dst, bool Blend, uint8_t Flip) = 0;

    // Chooses the font of the text drawn (an empty FileName: the default
    // font) and its size in pixels. On failure the reason says why and the
    // font chosen before stays.
    virtual TDeviceResult SetFont(const std::string& FileName, int Size) = 0;
    // Draws UTF-8 Text in Color with its extent's top-left corner at (X, Y),
    // clipped to the drawing surface.
    virtual void DrawText(int X, int Y, const std::string& Text, TColor Color) = 0;
    // The extent of Text as DrawText draws it, from (X, Y).
    virtual void MeasureText(const std::string& Text, int& Width, int& Height) = 0;
    // The drawing surface as 0xAARRGGBB values, row by row.
    virtual bool ReadSurface(std::vector<uint32_t>& Pixels) = 0;

    // Presents the drawing surface at Control's place (Around around it);
    // with Wait first waits for the display's next refresh. Presenting what
    // the window already shows is skipped.
    virtual void Present(bool Wait, const TDeviceRect& Control, TColor Around) = 0;
    // The window's output must be presented again (it was uncovered).
    virtual void MarkScreenStale() = 0;

    // Puts the pictures on one sheet; Places gets each picture's place,
    // Turned the place of each picture turned (its pixel (X, Y) at (Y, X)).
    virtual TDeviceResult MakeSheet(const std::vector<TSheetPicture>& Pictures,
                                    std::shared_ptr<TPictureSheet>& Sheet,
                                    std::vector<TDeviceRect>& Places,
                                    std::vector<TDeviceRect>& Turned) = 0;
};

using TDrawDeviceMaker = std::unique_ptr<TDrawDevice> (*)();
// Installs the window system's device maker (the last one installed wins).
void SetDrawDeviceMaker(TDrawDeviceMaker Maker);
// A new device of the window system, or nullptr when none is installed.
std::unique_ptr<TDrawDevice> MakeDrawDevice();

} // namespace mapgame
