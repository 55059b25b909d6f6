/*
 * Builds the main form from the stored settings and runs a scrolling map. The map's cells hold
 * random values from 0 to 3, each drawn as the picture with that index. The constructor makes the
 * four components in order, sets each stored field through setters, wires the handlers, then calls
 * each component's Loaded in turn. When the form's create event fires, MakeMap fills the map and
 * starts a 1 ms timer. Each tick then reads the input, shifts the view offset, paints and flips.
 */
#include "Main.h"

#include "EmbeddedFiles.h"
#include "Form1Settings.h"

#include <chrono>
#include <cstring>
#include <random>

using namespace mapgame;

namespace {

// This is a linear search by exact name. A picture in the settings that is not embedded throws
// here, which aborts the form's construction.
const TEmbeddedFile& EmbeddedFile(const char* Name) {
    for (const TEmbeddedFile& File : EmbeddedFiles())
        if (std::strcmp(File.Name, Name) == 0) return File;
    throw Exception(Format("Picture %s is missing from the program", Name));
}

// Milliseconds since midnight, UTC.
uint32_t MillisecondsSinceMidnight() {
    using namespace std::chrono;
    auto Now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // A day has 86,400,000 ms, so the result always fits in 32 bits; for example, 86,400,500 ms
    // since the epoch gives 500.
    return static_cast<uint32_t>(Now % (24LL * 60 * 60 * 1000));
}

} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
    const TStoredForm1& S = Form1Settings();
    SetName("Form1");

    // The form's own settings. SDL windows are sized by their client area.
    SetCaption(S.Form1.Caption);
    // The last two values are the client size, not the outer size, as the stored form keeps them.
    SetBounds(S.Form1.Left, S.Form1.Top, S.Form1.ClientWidth, S.Form1.ClientHeight);
    SetSizeable(S.Form1.Sizeable);
    SetColor(S.Form1.Color);
    // Only wires the handler; FormCreate runs later, when the create event fires.
    OnCreate = [this](TComponent* Sender) { FormCreate(Sender); };

    // The components, in stored order, each set up before the next is made.
    MapGame1 = new TMapGame(this);
    MapGame1->SetName("MapGame1");
    MapGame1->SetParent(this);
    const TStoredMapGame& M = S.MapGame1;
    MapGame1->SetBounds(M.Left, M.Top, M.Width, M.Height);
    MapGame1->SetAlign(M.Align);
    MapGame1->SetColor(M.Color);
    MapGame1->SetAutoInitialize(M.AutoInitialize);
    MapGame1->SetAutoSize(M.AutoSize);
    MapGame1->SetSurfaceWidth(M.SurfaceWidth);
    MapGame1->SetSurfaceHeight(M.SurfaceHeight);
    // Display is assigned in place through a reference, with no setter.
    MapGame1->Display() = M.Display;
    MapGame1->SetOptions(M.Options);
    MapGame1->SetMapWidth(M.MapWidth);
    MapGame1->SetMapHeight(M.MapHeight);
    MapGame1->SetItemWidth(M.ItemWidth);
    MapGame1->SetItemHeight(M.ItemHeight);
    MapGame1->SetFileMask(M.FileMask);
    MapGame1->DrawItem = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
        MapGame1DrawItem(X, Y, LX, LY, Item);
    };
    MapGame1->MakeMap = [this] { MapGame1MakeMap(); };

    DXImageList1 = new TDXImageList(this);
    DXImageList1->SetName("DXImageList1");
    // Pictures get indices 0 to 5 in stored order, and these indices are the values the map's
    // cells hold.
    for (const TStoredPicture& P : S.DXImageList1) {
        TPictureCollectionItem& Item = DXImageList1->Items().Add();
        Item.Name = P.Name;
        Item.PatternWidth = P.PatternWidth;
        Item.PatternHeight = P.PatternHeight;
        Item.SkipWidth = P.SkipWidth;
        Item.SkipHeight = P.SkipHeight;
        Item.SystemMemory = P.SystemMemory;
        Item.Transparent = P.Transparent;
        Item.TransparentColor = P.TransparentColor;
        const TEmbeddedFile& File = EmbeddedFile(P.Name);
        // The bytes come from the executable itself, so no file is read.
        Item.Picture.LoadFromMemory(File.Data, File.Size);
    }

    DXInput1 = new TDXInput(this);
    DXInput1->SetName("DXInput1");
    DXInput1->SetActiveOnly(S.DXInput1.ActiveOnly);
    DXInput1->SetUseDirectInput(S.DXInput1.UseDirectInput);
    DXInput1->Keyboard = S.DXInput1.Keyboard;
    DXInput1->Joystick = S.DXInput1.Joystick;
    DXInput1->Mouse = S.DXInput1.Mouse;

    DXTimer1 = new TDXTimer(this);
    DXTimer1->SetName("DXTimer1");
    DXTimer1->SetActiveOnly(S.DXTimer1.ActiveOnly);
    DXTimer1->SetInterval(S.DXTimer1.Interval);
    DXTimer1->OnTimer = [this](TComponent* Sender, int32_t LagCount) {
        DXTimer1Timer(Sender, LagCount);
    };

    // References between components, then each finishes loading in order:
    // the input makes the form's window (hidden), the timer arms itself.
    DXImageList1->SetDXDraw(MapGame1);
    Loaded();
    MapGame1->Loaded();
    DXImageList1->Loaded();
    DXInput1->Loaded();
    // Enables the timer only when the stored setting asks for it, and does so before the timer's
    // own Loaded call.
    if (S.DXTimer1.Enabled) DXTimer1->SetEnabled(true);
    DXTimer1->Loaded();
}

void TForm1::FormCreate(TComponent*) {
    // The stored form always assigns MakeMap, so it is called untested; an
    // empty slot raises std::bad_function_call, reported like any error.
    MapGame1->MakeMap();
}

void TForm1::MapGame1MakeMap() {
    // Two starts within the same millisecond of a day seed the generator alike and so make the
    // same map.
    std::mt19937 Random(MillisecondsSinceMidnight());
    // The range is inclusive, so a cell holds 0, 1, 2 or 3.
    std::uniform_int_distribution<int32_t> Value(0, 3);
    for (int32_t LX = 0; LX < MapGame1->GetMapWidth(); ++LX)
        for (int32_t LY = 0; LY < MapGame1->GetMapHeight(); ++LY)
            MapGame1->SetItem(LX, LY, Value(Random));
    // Frames are driven from here on: the timer ticks every 1 ms once enabled.
    DXTimer1->SetInterval(1);
    DXTimer1->SetEnabled(true);
}

void TForm1::MapGame1DrawItem(int32_t X, int32_t Y, int32_t, int32_t, int32_t Item) {
    // LX and LY are ignored; Item indexes the image list directly.
    DXImageList1->Items().GetItem(Item).Draw(MapGame1->GetSurface(), X, Y, 0);
}

void TForm1::DXTimer1Timer(TComponent*, int32_t) {
    // CanDraw is false before initialization or while busy, and after lost surfaces it tries a
    // restore, so the frame is skipped until a surface exists.
    if (!MapGame1->CanDraw()) return;
    DXInput1->Update();
    const TDXInputStates& States = DXInput1->GetStates();
    // Left and right held together cancel: one step back, then one forward. Up and down behave the
    // same way.
    if (States.Contains(isLeft)) MapGame1->SetOffsetX(WrapSub(MapGame1->GetOffsetX(), 1));
    if (States.Contains(isRight)) MapGame1->SetOffsetX(WrapAdd(MapGame1->GetOffsetX(), 1));
    if (States.Contains(isUp)) MapGame1->SetOffsetY(WrapSub(MapGame1->GetOffsetY(), 1));
    if (States.Contains(isDown)) MapGame1->SetOffsetY(WrapAdd(MapGame1->GetOffsetY(), 1));
    MapGame1->Paint();
    MapGame1->Flip();
}
