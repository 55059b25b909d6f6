// The drawing control, its surfaces, and the picture list.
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

#include "Controls.h"
#include "SysUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mapgame {

class TDXImageList;
class TPictureCollectionItem;

// An error of the drawing system's start ("%s cannot be made" and so on).
// Each failure is written to standard error with SDL's reason; a step that
// fails again before it has succeeded once more raises it marked Repeated
// and writes nothing more.
class EDirectDrawError : public Exception {
    using Exception::Exception;
};

struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
};

// A surface: the drawing surface of a TDXDraw, or the picture of an image
// list item. Owned by the control or the list that made it.
class TDirectDrawSurface {
public:
    struct TImpl;
    explicit TDirectDrawSurface(std::unique_ptr<TImpl> Impl);
    ~TDirectDrawSurface();

    int32_t GetWidth() const;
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
    // Reads the whole surface back as 0xAARRGGBB values, row by row.
    // Returns false when it cannot be read.
    bool ReadPixels(std::vector<uint32_t>& Pixels) const;

private:
    std::unique_ptr<TImpl> FImpl;
};

enum TDXDrawOption {
    doFullScreen,
    doNoWindowChange,
    doAllowReboot,
    doWaitVBlank,
    doAllowPalette256,
    doSystemMemory,
    doStretch,
    doCenter,
    doFlip,
    do3D,
    doDirectX7Mode,
    doRetainedMode,
    doHardware,
    doSelectDriver,
    doZBuffer,
    doRGB,
    doMono,
    doDither,
    doOptionCount
};
using TDXDrawOptions = TSet<TDXDrawOption, doOptionCount>;

// Display settings that concern full-screen modes; kept as stored data.
struct TDXDrawDisplay {
    bool FixedBitCount = true;
    bool FixedRatio = true;
    bool FixedSize = false;
};

class TDXDraw : public TControl {
public:
    // Something that keeps surfaces made on this control (a picture list):
    // told to build them whenever the drawing system starts or restores its
    // surfaces, to free them when it stops, and that the control is gone.
    class TSurfaceClient {
    public:
        // Raises EDirectDrawError when the surfaces cannot be made.
        virtual void BuildSurfaces() = 0;
        virtual void FreeSurfaces() = 0;
        virtual void DXDrawDestroyed() = 0;

    protected:
        ~TSurfaceClient() = default;
    };

    explicit TDXDraw(TComponent* AOwner);
    ~TDXDraw() override;

    // Starts the drawing system: the output in the window, clipped to the
    // control, and a black drawing surface of the control's size (at least
    // 1 x 1). Then fires OnInitializing, OnInitialize, OnInitializeSurface
    // and OnRestoreSurface and has the attached picture lists build their
    // surfaces. Raises EDirectDrawError on failure, leaving nothing started.
    void Initialize();
    // Stops the drawing system and frees its surfaces. Safe to repeat.
    void Finalize();
    bool GetInitialized() const { return FInitialized; }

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

    // The drawing surface, or nullptr before the start. The pointer goes
    // stale (the surface is freed) whenever the surface is made anew: when
    // the control's size changes, when lost surfaces are restored (CanDraw),
    // and when the drawing system stops (Finalize, the form's close request)
    // or starts again. Fetch it afresh for each frame; never keep it.
    TDirectDrawSurface* GetSurface() const { return FSurface.get(); }

    bool GetAutoInitialize() const { return FAutoInitialize; }
    void SetAutoInitialize(bool Value) { FAutoInitialize = Value; }
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }
    int32_t GetSurfaceWidth() const { return FSurfaceWidth; }
    void SetSurfaceWidth(int32_t Value) { FSurfaceWidth = Value; }
    int32_t GetSurfaceHeight() const { return FSurfaceHeight; }
    void SetSurfaceHeight(int32_t Value) { FSurfaceHeight = Value; }
    TDXDrawOptions GetOptions() const { return FOptions; }
    void SetOptions(TDXDrawOptions Value) { FOptions = Value; }
    TDXDrawDisplay& Display() { return FDisplay; }
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

    TNotifyEvent OnInitializing;
    TNotifyEvent OnInitialize;
    TNotifyEvent OnInitializeSurface;
    TNotifyEvent OnRestoreSurface;
    TNotifyEvent OnFinalize;

    // Presents the current drawing surface (the base control's paint). In
    // a window of several drawing controls kept presented by waiting
    // presents (Flip with doWaitVBlank, within the last four refreshes),
    // the window's next such present shows it instead, so that painting
    // several controls in one tick presents the window once.
    void Paint() override;

    // Registers a client; attaching twice counts once.
    void AttachClient(TSurfaceClient* Client);
    void DetachClient(TSurfaceClient* Client);
    // One surface per item's picture, all on one shared sheet, so drawing
    // many of them stays one batch. Only while the drawing system runs.
    // Raises EDirectDrawError "Surface cannot be made" on failure.
    std::vector<std::unique_ptr<TDirectDrawSurface>>
    MakePictureSurfaces(const std::vector<const TPictureCollectionItem*>& Items);

protected:
    void Resize() override;
    // Presents the surface at the control's new place.
    void Moved() override;
    void FormNotification(TFormNotice Notice) override;

private:
    struct TImpl;
    void DoPresent(bool Wait);
    void MakeSurface();
    bool Restore();

    std::unique_ptr<TImpl> FImpl;
    std::unique_ptr<TDirectDrawSurface> FSurface;
    std::vector<TSurfaceClient*> FClients;
    bool FInitialized = false;
    bool FBusy = false; // starting, stopping or restoring
    bool FSurfacesLost = false;
    bool FAutoInitialize = true;
    bool FAutoSize = true;
    int32_t FSurfaceWidth = 640;
    int32_t FSurfaceHeight = 480;
    TDXDrawOptions FOptions{doAllowReboot, doWaitVBlank, doCenter, doHardware, doSelectDriver};
    TDXDrawDisplay FDisplay;
    TColor FColor = clBtnFace;
};

// A picture held in memory, decoded from a BMP file's bytes.
class TPicture {
public:
    // Decodes BMP data. Raises an error when the data is not a valid BMP,
    // keeping the picture it held before.
    void LoadFromMemory(const void* Data, std::size_t Size);
    // Reads and decodes a BMP file. Raises an error naming the file and the
    // reason when it cannot be opened or is not a valid BMP, keeping the
    // picture it held before.
    void LoadFromFile(const std::string& FileName);
    int32_t GetWidth() const { return FWidth; }
    int32_t GetHeight() const { return FHeight; }
    bool Empty() const { return FPixels.empty(); }
    // The pixels as 0xAARRGGBB values, row by row (Width x Height of them).
    const std::vector<uint32_t>& GetPixels() const { return FPixels; }

private:
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<uint32_t> FPixels;
};

// One picture of a list and how it is cut into patterns. PatternWidth and
// PatternHeight 0 mean the picture's own size; SkipWidth and SkipHeight are
// the gaps between patterns in the picture.
class TPictureCollectionItem {
public:
    explicit TPictureCollectionItem(TDXImageList* AOwner) : FOwner(AOwner) {}

    std::string Name;
    int32_t PatternWidth = 0;
    int32_t PatternHeight = 0;
    int32_t SkipWidth = 0;
    int32_t SkipHeight = 0;
    bool SystemMemory = false;
    bool Transparent = true;
    TColor TransparentColor = clBlack;
    TPicture Picture;

    // The number of patterns the picture holds.
    int32_t GetPatternCount() const;
    // Pattern Index's rectangle in the picture (empty when out of range).
    TRect GetPatternRect(int32_t Index) const;
    // Draws pattern Index onto Dest at (X, Y), unscaled and clipped;
    // nothing happens while the item has no surface (before the drawing
    // system's start) or when Dest is null. A failed copy is not reported.
    void Draw(TDirectDrawSurface* Dest, int32_t X, int32_t Y, int32_t PatternIndex);

    // The item's surface once built, else nullptr.
    TDirectDrawSurface* GetPatternSurface() const { return FSurface.get(); }
    // The list the item belongs to (not owned).
    TDXImageList* GetOwner() const { return FOwner; }

private:
    friend class TDXImageList;
    TDXImageList* FOwner;
    std::unique_ptr<TDirectDrawSurface> FSurface;
};

class TPictureCollection {
public:
    explicit TPictureCollection(TDXImageList* AOwner) : FOwner(AOwner) {}
    TPictureCollectionItem& Add();
    int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0 .. Count - 1.
    TPictureCollectionItem& GetItem(int32_t Index) const;
    TPictureCollectionItem& operator[](int32_t Index) const { return GetItem(Index); }

private:
    friend class TDXImageList;
    TDXImageList* FOwner;
    std::vector<std::unique_ptr<TPictureCollectionItem>> FItems;
};

// A list of pictures drawn on a TDXDraw. Once attached, it builds one
// surface per picture whenever that control's drawing system starts or
// restores its surfaces, and frees them when it stops. All pictures of a
// list share one sheet, so drawing many of them stays one batch.
class TDXImageList : public TComponent, private TDXDraw::TSurfaceClient {
public:
    explicit TDXImageList(TComponent* AOwner);
    ~TDXImageList() override;

    TDXDraw* GetDXDraw() const { return FDXDraw; }
    void SetDXDraw(TDXDraw* Value);
    TPictureCollection& Items() { return FItems; }

private:
    // Builds the picture surfaces; raises "Surface cannot be made".
    void BuildSurfaces() override;
    void FreeSurfaces() override;
    void DXDrawDestroyed() override;

    TDXDraw* FDXDraw = nullptr;
    TPictureCollection FItems;
};

} // namespace mapgame
