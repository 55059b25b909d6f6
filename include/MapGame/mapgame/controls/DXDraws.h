// The drawing control and its surfaces.
//
// A TDXDraw draws into an off-screen drawing surface of its own size and
// presents it in its window. Several of them can be on one form, straight
// on it or in containers at any depth: they share the window's renderer,
// and each present shows the window's whole frame, every drawing control
// at its place in the window, clipped to its parents, later siblings over
// earlier ones. The drawing system starts on the form's first
// show (AutoInitialize) or by Initialize, and stops when the form is asked
// to close. Until it has started, draws and presents do nothing.
#pragma once

#include "mapgame/controls/Controls.h"
#include "mapgame/controls/SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

struct TSheetPicture;
namespace priv {
class TDXDrawAccess;
}

// An error of the drawing system's start ("%s cannot be made" and so on).
// Each failure is written to standard error with SDL's reason; a step that
// fails again before it has succeeded once more raises it marked Repeated
// and writes nothing more.
class EDirectDrawError : public Exception {
    using Exception::Exception;
};

// A rectangle in pixels: Left and Top inclusive, Right and Bottom
// exclusive, so Right - Left is the width. A width or height of 0 makes
// it empty, one below 0 inverted.
struct TRect {
    // @var Top
    // The top edge, inclusive.

    // @var Right
    // The right edge, exclusive.

    // @var Bottom
    // The bottom edge, exclusive.

    // The left edge, inclusive.
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Right - Left: the width in pixels, negative for an inverted rectangle;
    // edges further apart than 32 bits hold wrap around.
    int32_t Width() const { return Wrapped(Right, Left); }
    // Bottom - Top: the height in pixels, negative for an inverted rectangle;
    // edges further apart than 32 bits hold wrap around.
    int32_t Height() const { return Wrapped(Bottom, Top); }

private:
    static int32_t Wrapped(int32_t A, int32_t B) {
        return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
    }
};

// How a pattern is turned when drawn: the three flips a tile editor stores
// for a cell, in any combination (eight orientations). The diagonal flip
// (swapping the pattern's x and y) is applied first, then the horizontal
// and the vertical flip of the result.
enum TPatternFlip { pfHorizontal, pfVertical, pfDiagonal, pfCount };
// @var pfHorizontal
// Mirrors the pattern left to right.

// @var pfVertical
// Mirrors the pattern top to bottom.

// @var pfDiagonal
// Swaps the pattern's x and y (a mirror about its top-left to
// bottom-right diagonal).

// @var pfCount
// The number of flips; no flip itself.

// A combination of TPatternFlip values; an empty set draws the pattern
// as it is.
using TPatternFlips = TSet<TPatternFlip, pfCount>;

// The size of a text in pixels.
struct TTextExtent {
    // @var Height
    // The height in pixels, 0 for an empty text.

    // The width in pixels, 0 for an empty text.
    int32_t Width = 0, Height = 0;
};

// A surface: the drawing surface of a TDXDraw, or the picture of an image
// list item. Owned by the control or the list that made it.
class TDirectDrawSurface {
public:
    struct TImpl;
    ~TDirectDrawSurface();

    // The surface's width in pixels: the control's width for a drawing
    // surface, the picture's for a picture's surface.
    int32_t GetWidth() const;
    // The surface's height in pixels, as GetWidth.
    int32_t GetHeight() const;
    // Fills the whole surface with a colour.
    void Fill(TColor Color);
    // Fills Rect (Right and Bottom exclusive) with a colour, clipped to this
    // surface like a copy's destination; an empty or inverted rectangle
    // fills nothing. Only the drawing surface of a TDXDraw can be filled:
    // returns false for a picture's surface, else true.
    bool FillRect(const TRect& Rect, TColor Color);
    // Copies SrcRect of Source onto this surface with its top-left corner at
    // (X, Y), unscaled and clipped to this surface. Transparent leaves out
    // the source's transparent colour. Returns false when the copy failed.
    bool Draw(int32_t X, int32_t Y, const TDirectDrawSurface& Source, const TRect& SrcRect,
              bool Transparent);
    // The same copy turned by Flips: the drawn rectangle is SrcRect's size,
    // width and height swapped by a diagonal flip, with its top-left corner
    // at (X, Y). A picture with an alpha channel is blended by its alpha
    // whatever Transparent says.
    bool Draw(int32_t X, int32_t Y, const TDirectDrawSurface& Source, const TRect& SrcRect,
              bool Transparent, TPatternFlips Flips);
    // Draws UTF-8 Text in the control's font (TDXDraw::SetFont) and Color
    // (0x00BBGGRR), anti-aliased over what the surface holds, its extent's
    // top-left corner at (X, Y), clipped to the surface. Only the drawing
    // surface takes text: returns false for a picture's surface. Bytes that
    // are not UTF-8 are drawn as U+FFFD. The glyphs rendered are cached
    // within a bound (32 MiB of glyphs, 64 MiB of glyph sheets per drawing
    // device): in one text, the glyphs that would need more sheets than
    // that are not drawn (at 400 pixels, a text of distinct glyphs has its
    // first 150 or so, some 38,000 pixels, drawn).
    bool TextOut(int32_t X, int32_t Y, const std::string& Text, TColor Color);
    // The rectangle TextOut(X, Y, Text, ...) lights pixels in, from (X, Y):
    // every lit pixel lies inside it. Empty for an empty text or a
    // picture's surface. A width past 2^31 - 1 pixels is given as
    // 2^31 - 1 (summed in 64 bits, saturated).
    TTextExtent TextExtent(const std::string& Text) const;
    // Reads the whole surface back as 0xAARRGGBB values, row by row.
    // Returns false when it cannot be read.
    bool ReadPixels(std::vector<uint32_t>& Pixels) const;

private:
    friend class TDXDraw;
    // Made by TDXDraw alone (its drawing surface, its picture surfaces) from
    // the device's data, which it takes over.
    explicit TDirectDrawSurface(std::unique_ptr<TImpl> Impl);

    std::unique_ptr<TImpl> FImpl;
};

// The options of a TDXDraw. Only doWaitVBlank changes what the control
// does (Flip waits for the display's refresh); the others are kept as
// stored data.
enum TDXDrawOption {
    // Shows the drawing full screen.
    doFullScreen,
    // Leaves the window as it is when going full screen.
    doNoWindowChange,
    // Allows the system's restart keys while drawing.
    doAllowReboot,
    // Flip waits for the display's next refresh before it presents.
    doWaitVBlank,
    // Allows a 256-colour palette mode.
    doAllowPalette256,
    // Keeps the surfaces in system memory.
    doSystemMemory,
    // Stretches the drawing surface over the control.
    doStretch,
    // Centres the drawing surface in the control.
    doCenter,
    // Presents by page flipping.
    doFlip,
    // Makes a 3D device for the surface.
    do3D,
    // Uses the newer drawing interface.
    doDirectX7Mode,
    // Keeps a retained 3D scene.
    doRetainedMode,
    // Asks for hardware acceleration.
    doHardware,
    // Lets the user pick the display driver.
    doSelectDriver,
    // Gives the 3D device a depth buffer.
    doZBuffer,
    // Uses the RGB 3D renderer.
    doRGB,
    // Uses the mono 3D renderer.
    doMono,
    // Dithers 3D output.
    doDither,
    // The number of options; no option itself.
    doOptionCount
};
// A combination of TDXDrawOption values.
using TDXDrawOptions = TSet<TDXDrawOption, doOptionCount>;

// Display settings that concern full-screen modes; kept as stored data.
struct TDXDrawDisplay {
    // Whether a full-screen mode keeps the desktop's colour depth.
    bool FixedBitCount = true;
    // Whether a full-screen mode keeps the desktop's aspect ratio.
    bool FixedRatio = true;
    // Whether a full-screen mode keeps the desktop's size in pixels.
    bool FixedSize = false;
};

// The drawing control: an off-screen drawing surface of the control's
// size, drawn on between starts and stops of the drawing system and
// presented in the control by Flip. Made with its owner (a form, or
// nullptr), which frees it.
class TDXDraw : public TControl {
public:
    // Something that keeps surfaces made on this control (a picture list):
    // told to build them whenever the drawing system starts or restores its
    // surfaces, to free them when it stops, and that the control is gone.
    class TSurfaceClient {
    public:
        // Raises EDirectDrawError when the surfaces cannot be made.
        virtual void BuildSurfaces() = 0;
        // Frees the surfaces made on the control; called when the drawing system
        // stops or before it makes them anew. Raises nothing.
        virtual void FreeSurfaces() = 0;
        // The control is being destroyed: forget it, never touch it again.
        // Raises nothing.
        virtual void DXDrawDestroyed() = 0;

    protected:
        ~TSurfaceClient() = default;
    };

    // A control that has not started drawing; AOwner (may be nullptr) owns
    // and frees it. The drawing system starts on the form's first show
    // unless AutoInitialize is off.
    explicit TDXDraw(TComponent* AOwner);
    ~TDXDraw() override;

    // Starts the drawing system: the output in the window, clipped to the
    // control, and a black drawing surface of the control's size (at least
    // 1 x 1). Then fires OnInitializing, OnInitialize, OnInitializeSurface
    // and OnRestoreSurface and has the attached picture lists build their
    // surfaces. Raises EDirectDrawError on failure, leaving nothing started.
    void Initialize();
    // Stops the drawing system and frees its surfaces. Safe to repeat. (A
    // form's close stops it too; showing the form again starts it again.)
    void Finalize();
    // True while the drawing system runs: from a successful Initialize to
    // Finalize.
    bool GetInitialized() const { return FInitialized; }
    // What draws while the drawing system runs: "surface" (SDL's blits into
    // the window's own surface) or "renderer" (SDL's renderer); empty
    // before the start and after the stop. Both give the same pixels. The
    // environment variable MAPGAME_DRAW=surface or MAPGAME_DRAW=renderer
    // chooses one; otherwise the surface is chosen where the renderer would
    // draw in software (no graphics processor), the renderer elsewhere.
    std::string GetDrawingDevice() const;

    // The surface-ready test: true while the drawing system runs and both
    // the drawing surface and the output are usable. Lost surfaces are
    // restored here (both cleared to black, pictures rebuilt); false when
    // that fails.
    bool CanDraw();

    // Presents the drawing surface in the control, centred and clipped; with
    // doWaitVBlank it first waits for the display's next refresh. Does
    // nothing unless the drawing system runs; a failed copy is not reported.
    void Flip();
    // Presents without waiting for a refresh.
    void Present() { DoPresent(false); }

    // The drawing surface; never null. Before the start, after the stop
    // and while no surface could be made it is the control's blank
    // surface: 0 x 0, onto which every draw, fill and text does nothing
    // (and answers false), so a DrawItem handler drawing unchecked is safe
    // whatever the drawing system's state (CanDraw tells whether drawing
    // shows). The pointer goes stale (the surface is freed) whenever the
    // surface is made anew: when the control's size changes, when lost
    // surfaces are restored (CanDraw), and when the drawing system stops
    // (Finalize, the form's close request) or starts again. Fetch it afresh
    // for each frame; never keep it.
    TDirectDrawSurface* GetSurface() const { return FSurface ? FSurface.get() : FBlank.get(); }

    // Whether the drawing system starts on the form's first show (true at
    // first).
    bool GetAutoInitialize() const { return FAutoInitialize; }
    // Sets it; see GetAutoInitialize. Takes effect at the first show only.
    void SetAutoInitialize(bool Value) { FAutoInitialize = Value; }
    // Kept as stored data (true at first): the drawing surface always
    // follows the control's size.
    bool GetAutoSize() const { return FAutoSize; }
    // Stores it; see GetAutoSize.
    void SetAutoSize(bool Value) { FAutoSize = Value; }
    // A surface width in pixels, kept as stored data (640 at first); the
    // drawing surface's real width is the control's (GetSurface).
    int32_t GetSurfaceWidth() const { return FSurfaceWidth; }
    // Stores it, unchecked; see GetSurfaceWidth.
    void SetSurfaceWidth(int32_t Value) { FSurfaceWidth = Value; }
    // A surface height in pixels, kept as stored data (480 at first); the
    // drawing surface's real height is the control's.
    int32_t GetSurfaceHeight() const { return FSurfaceHeight; }
    // Stores it, unchecked; see GetSurfaceHeight.
    void SetSurfaceHeight(int32_t Value) { FSurfaceHeight = Value; }
    // The options (doAllowReboot, doWaitVBlank, doCenter, doHardware and
    // doSelectDriver at first); see TDXDrawOption.
    TDXDrawOptions GetOptions() const { return FOptions; }
    // Stores them; the next Flip follows doWaitVBlank.
    void SetOptions(TDXDrawOptions Value) { FOptions = Value; }
    // The full-screen display settings, owned by the control; read and
    // changed in place.
    TDXDrawDisplay& Display() { return FDisplay; }
    // The colour (0x00BBGGRR) shown around the drawing surface, where the
    // control is not covered by it (clBtnFace at first).
    TColor GetColor() const { return FColor; }
    // Sets it; seen from the next start or present on.
    void SetColor(TColor Value) { FColor = Value; }
    // The font of the drawing surface's text: a TrueType or OpenType file
    // and its size in pixels (1 to 1000). An empty FileName is the default
    // font, DejaVu Sans, 14 pixels: read from where Debian's
    // fonts-dejavu-core puts it, else built in. Raises Exception "Cannot
    // load font "FileName" (reason)" when the file cannot be read or is no
    // font, keeping the font chosen before. Kept across stops and starts.
    void SetFont(const std::string& FileName, int32_t Size);

    // Fired first once the drawing system has started (Initialize), the
    // drawing surface ready. May be unset.
    TNotifyEvent OnInitializing;
    // Fired by Initialize after OnInitializing. May be unset.
    TNotifyEvent OnInitialize;
    // Fired by Initialize after OnInitialize, to set up what is drawn on the
    // surface. May be unset.
    TNotifyEvent OnInitializeSurface;
    // Fired by Initialize after OnInitializeSurface, and whenever lost
    // surfaces have been restored (CanDraw): redraw what they held. May be
    // unset.
    TNotifyEvent OnRestoreSurface;
    // Fired by Finalize before the drawing system stops, its surfaces still
    // usable. May be unset.
    TNotifyEvent OnFinalize;

    // Presents the current drawing surface (the base control's paint),
    // while PresentOnPaint is on; with it off it puts nothing on the
    // screen. In a window of several drawing controls kept presented by
    // waiting presents (Flip with doWaitVBlank, within the last four
    // refreshes), the window's next such present shows it instead, so that
    // painting several controls in one tick presents the window once.
    void Paint() override;
    // Whether a paint pass first presents the surface as it stands (true
    // at first: every setter that repaints, and every Paint, then shows the
    // frame drawn before it). Off, frames reach the screen only by Flip and
    // Present (or by another control's present of the shared window), so a
    // tick that paints, draws over the cells and then flips never shows a
    // frame without what it drew over them; an uncovered window shows the
    // last frame presented. The exact view turns it off.
    bool GetPresentOnPaint() const { return FPresentOnPaint; }
    // Sets it; see GetPresentOnPaint.
    void SetPresentOnPaint(bool Value) { FPresentOnPaint = Value; }

protected:
    void Resize() override;
    // Presents the surface at the control's new place.
    void Moved() override;
    // Starts the drawing system on the form's first show (AutoInitialize),
    // stops it when the form is asked to close and starts it again when the
    // form is shown again, and notes lost surfaces for the next CanDraw.
    void FormNotification(TFormNotice Notice) override;

private:
    // The picture lists' side (reached through priv::TDXDrawAccess, private
    // to the libraries).
    friend class priv::TDXDrawAccess;
    // Registers a client; attaching twice counts once.
    void AttachClient(TSurfaceClient* Client);
    // Forgets a client; one that is not attached is ignored. The client's
    // surfaces are left alone.
    void DetachClient(TSurfaceClient* Client);
    // One surface per picture, all on one shared sheet, so drawing many of
    // them stays one batch. Only while the drawing system runs. Raises
    // EDirectDrawError "Surface cannot be made" on failure.
    std::vector<std::unique_ptr<TDirectDrawSurface>>
    MakePictureSurfaces(const std::vector<TSheetPicture>& Pictures);

    struct TImpl;
    void DoPresent(bool Wait);
    void MakeSurface();
    bool Restore();

    std::unique_ptr<TImpl> FImpl;
    std::unique_ptr<TDirectDrawSurface> FSurface;
    std::unique_ptr<TDirectDrawSurface> FBlank; // drawn on while FSurface is null
    std::vector<TSurfaceClient*> FClients;
    bool FInitialized = false;
    bool FBusy = false; // starting, stopping or restoring
    bool FSurfacesLost = false;
    bool FAutoInitialize = true;
    bool FPresentOnPaint = true;
    bool FStoppedByClose = false; // started again when the form is shown again
    bool FAutoSize = true;
    int32_t FSurfaceWidth = 640;
    int32_t FSurfaceHeight = 480;
    TDXDrawOptions FOptions{doAllowReboot, doWaitVBlank, doCenter, doHardware, doSelectDriver};
    TDXDrawDisplay FDisplay;
    TColor FColor = clBtnFace;
};

} // namespace mapgame
