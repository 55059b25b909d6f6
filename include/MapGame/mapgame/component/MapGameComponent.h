// TMapGame: a scrolling tile map drawn through its owner's events.
//
// The component holds MapWidth x MapHeight 32-bit cell values (1 to 1000
// each way) and a scroll position in cells. The map is bounded or, with
// Recicled, wraps around at all four edges. Painting asks the owner to draw
// each visible cell through DrawItem; a mouse press reports the cell under
// the pointer through MouseSelect. The component knows nothing of what a
// value looks like.
//
// Units: X, Y are pixels in the control's client area; LX, LY are map
// columns and rows; Item is a cell value. All integers are 32-bit signed and
// wrap around on overflow, but for the pixel scroll positions: 64-bit.
//
// Without an owner (nullptr) the component is a plain model: no window, no
// display and no SDL are needed, and repaints do nothing.
//
// Two views. The default view scrolls by whole cells; an odd view starts
// painting one cell early, so a bounded map's last column (row) may stay out
// of reach, and MouseSelect fires twice per press. The exact view
// (SetExactView) scrolls by the pixel, shows the map flush with the edges,
// and reports a press once, with the cell drawn under the pointer.
#pragma once

#include "mapgame/controls/DXDraws.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mapgame {

class TMapView; // a map's view: the component's own, its header not installed

// Fired for each visible cell by Paint: its pixel position, the loop's map
// position (not folded: may lie outside a wrapping map) and the cell value.
using TDrawItem = std::function<void(int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item)>;
// Asked of the owner to fill the map; the component never fires it, the
// owner calls it when it wants the map made.
using TMakeMap = std::function<void()>;
// Fired by a mouse press with the button, the client-area pixel (X, Y) and
// the map cell (LX, LY) it names; see DoMouseSelect and MouseDown.
using TMouseSelect =
    std::function<void(TMouseButton Button, int32_t X, int32_t Y, int32_t LX, int32_t LY)>;

// The values around a cell, for ChangeAround handlers.
struct TArrayAround {
    // Nine cell values, a 3 x 3 block with the cell itself at [1][1]. The
    // component never fills it: the order of the others is the owner's.
    int32_t Cells[3][3] = {};
};
// Given a cell (LX, LY) and the values around it, returns the values to
// store around it. The component never fires it.
using TChangeAround = std::function<TArrayAround(int32_t LX, int32_t LY, TArrayAround Around)>;
// A file's path, as the program names it (UTF-8).
using TFileName = std::string;
class TFileStream;
// A map file that cannot be saved or loaded: the message names the file and
// what is wrong (its kind, its size, its checksum, or the system's reason).
class EMapFileError : public Exception {
    using Exception::Exception;
};
// Asked to read a map from FileName through Stream (not owned), by LoadMap.
using TLoadFromFile = std::function<void(const TFileName& FileName, TFileStream* Stream)>;
// Asked to write a map to FileName through Stream (not owned), by SaveMap.
using TSaveToFile = std::function<void(const TFileName& FileName, TFileStream* Stream)>;

// Raised by the exact view for a cell size (ItemWidth, ItemHeight) below 1
// pixel: it measures the map in pixels and cannot.
class EItemSizeError : public EIntError {
public:
    // Name is the property ("ItemWidth", "ItemHeight"), Value the size it
    // holds; the message reads "Name is Value: the exact view needs cells at
    // least 1 pixel in size".
    EItemSizeError(const char* Name, int32_t Value);
};

// The first and last column and row one paint pass reports.
struct TVisibleRange {
    // @var X2
    // The last column reported (below X1: none).

    // @var Y1
    // The first row reported.

    // @var Y2
    // The last row reported (below Y1: none).

    // The first column reported.
    int32_t X1 = 0, X2 = -1, Y1 = 0, Y2 = -1;
};

// The map control: a TDXDraw that holds the cells and the scroll position
// and paints the visible cells through DrawItem. Made with its owner (a
// form or nullptr for a plain model); the owner frees it.
class TMapGame : public TDXDraw {
public:
    // The largest map width and height in cells: sizes are clamped to the
    // range 1 .. MaxMapSize.
    static constexpr int32_t MaxMapSize = 1000;

    // A 40 x 40 map of zeros, cells 32 x 32 pixels, bounded, default view at
    // offset (0, 0), file mask "MAP0", 128 x 96 pixels. AOwner (may be
    // nullptr) owns and frees the control.
    explicit TMapGame(TComponent* AOwner);
    ~TMapGame() override;

    // The value of a cell. In a wrapping map every coordinate names a cell;
    // in a bounded one coordinates outside the map read 0.
    int32_t GetItem(int32_t LX, int32_t LY) const;
    // Stores a value in a cell; outside a bounded map nothing is stored.
    // Neither accessor repaints.
    void SetItem(int32_t LX, int32_t LY, int32_t Value);

    // The map's width in cells, 1 to 1000 (40 at first).
    int32_t GetMapWidth() const { return FMapWidth; }
    // A value other than the current one (compared before clamping to
    // 1 .. 1000) replaces the store with an all-zero one and repaints.
    void SetMapWidth(int32_t Value);
    // The map's height in cells, 1 to 1000 (40 at first).
    int32_t GetMapHeight() const { return FMapHeight; }
    // Sets the height as SetMapWidth sets the width: a new value clears the
    // map and repaints.
    void SetMapHeight(int32_t Value);
    // Cell size in pixels, stored as given; then repaints. Painting,
    // scrolling and mouse selection divide by it: 0 makes them raise
    // errors, so owners keep it positive.
    int32_t GetItemWidth() const { return FItemWidth; }
    // Sets the cell width in pixels; see GetItemWidth.
    void SetItemWidth(int32_t Value);
    // The cell height in pixels, as stored (32 at first).
    int32_t GetItemHeight() const { return FItemHeight; }
    // Sets the cell height in pixels, stored as given; then repaints.
    void SetItemHeight(int32_t Value);
    // Whether the map wraps around; stored, then repaints. The offsets are
    // left as they are until next set.
    bool GetRecicled() const { return FRecicled; }
    // Sets the wrapping; see GetRecicled.
    void SetRecicled(bool Value);
    // The map files' signature, at most 4 characters ("MAP0" at first): the
    // component's own map file (LoadMap, SaveMap) starts with it,
    // zero-padded, and a file that starts otherwise is refused. Nothing else
    // reads it.
    const std::string& GetFileMask() const { return FFileMask; }
    // At most 4 characters are kept.
    void SetFileMask(const std::string& Value) { FFileMask = Value.substr(0, 4); }

    // The scroll position in cells. In the exact view: the pixel position
    // divided by the cell size, rounded down (EItemSizeError for a cell
    // size below 1).
    int32_t GetOffsetX() const;
    // The scroll position in rows; see GetOffsetX.
    int32_t GetOffsetY() const;
    // Default view: folds the value into the map (wrapping) or clamps it so
    // that the view stays on the map (bounded: 0 .. MapWidth - W, tested in
    // that order); stores it and repaints at once when it changed.
    // Exact view: sets the pixel position to Value * ItemWidth (ItemHeight),
    // then as SetScrollPixelX (SetScrollPixelY).
    void SetOffsetX(int32_t Value);
    // Sets the row offset as SetOffsetX sets the column one, by MapHeight and
    // ItemHeight.
    void SetOffsetY(int32_t Value);
    // Moves the view along both axes: as SetOffsetX(X) and then
    // SetOffsetY(Y), but with one repaint (none when the position stays), so
    // that no frame shows the view moved along one axis only. Both values
    // are worked out before either is stored: what SetOffsetX(X) or
    // SetOffsetY(Y) would raise (X's error first) is raised, and then
    // nothing has changed.
    void SetOffset(int32_t X, int32_t Y);

    // The exact view; off by default. Switching it on sets the pixel
    // position to the offset times the cell size; switching it off sets the
    // offset to the position's cell as SetOffsetX and SetOffsetY of the
    // default view would. Either way the map repaints. A switch raises
    // EItemSizeError, changing nothing, for a cell size below 1.
    bool GetExactView() const;
    // Switches the exact view on or off; see GetExactView.
    void SetExactView(bool Value);

    // The scroll position in pixels: the map pixel at the client area's
    // top-left corner. All arithmetic is 64-bit: a map is up to
    // 1000 * INT32_MAX pixels wide.
    //
    // Exact view: a bounded map clamps the position to
    // 0 .. max(0, MapWidth * ItemWidth - ClientWidth), so its last column
    // can lie flush with the right edge; a wrapping map folds it into
    // 0 .. MapWidth * ItemWidth - 1. Rows likewise. The position is clamped
    // or folded again, and kept otherwise, whenever the control's size, the
    // map's size, the cell size or the wrapping changes. A setter repaints
    // at once when the position changed. Every setter raises
    // EItemSizeError, changing nothing, for a cell size below 1.
    //
    // Default view: the offset's position, OffsetX * ItemWidth; the setters
    // call SetOffsetX (SetOffsetY) with the value divided by the cell size,
    // rounded down (EItemSizeError for a cell size below 1).
    int64_t GetScrollPixelX() const;
    // The scroll position in pixels down the map; see GetScrollPixelX.
    int64_t GetScrollPixelY() const;
    // Sets the position in pixels across the map; see GetScrollPixelX.
    void SetScrollPixelX(int64_t Value);
    // Sets the position in pixels down the map; see GetScrollPixelX.
    void SetScrollPixelY(int64_t Value);
    // Moves the view along both axes, in pixels: as SetScrollPixelX(X) and
    // then SetScrollPixelY(Y), with one repaint (none when the position
    // stays) and, on an error, no change; see SetOffset(X, Y).
    void SetScrollPixel(int64_t X, int64_t Y);

    // The view size in cells: client size over cell size, rounded to the
    // nearest integer, exact halves to even. Raises EZeroDivide or
    // EInvalidOp for a cell size of 0.
    int32_t ViewWidth() const;
    // The view height in rows, as ViewWidth by ClientHeight and ItemHeight.
    int32_t ViewHeight() const;
    // The columns and rows a paint pass reports now, as the LX and LY that
    // DrawItem receives (X2 < X1, or Y2 < Y1: none).
    TVisibleRange VisibleRange() const;

    // Where the paint pass draws cell (LX, LY) now, as a DrawItem rectangle
    // (Left, Top = DrawItem's X, Y; Right, Bottom exclusive, held at
    // INT32_MAX should they lie beyond it). In a wrapping map any LX, LY
    // names the cell they fold to, and where a view shows the cell more
    // than once the rectangle is its first place (top-most, then left-most).
    // False, leaving Rect alone, where the cell is not drawn (a cell size
    // below 1 pixel draws none; in the default view a cell reported beyond
    // the client area's right or bottom edge counts as drawn there). Raises
    // as painting does for a cell size of 0.
    bool CellRect(int32_t LX, int32_t LY, TRect& Rect) const;

    // Two ways from a pixel to a cell in the default view:
    //
    // PixelToMap, DoMouseSelect and MouseSelect compute the cell as
    // pixel / cell size + offset. Painting starts one column (row) earlier
    // when the view is an odd number of cells wide (high), so in such a view
    // the cell they name is one column (row) right of (below) the cell
    // drawn under the pointer. A press fires MouseSelect twice, with the
    // same arguments.
    //
    // PaintedCellAt names the cell drawn under the pointer.
    //
    // In the exact view all of them name the cell drawn under the pointer,
    // and a press fires MouseSelect once.

    // The map cell under a client-area pixel (folded in a wrapping map,
    // as computed in a bounded one). Default view: integer division
    // truncates toward zero; a cell size of 0 raises EDivByZero. Exact
    // view: the map pixel (scroll position + X) divided by the cell size,
    // rounded down, wrapped to 32 bits; EItemSizeError for a cell size
    // below 1.
    void PixelToMap(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const;
    // Reports the cell under a pixel through MouseSelect. Default view:
    // unless the map is bounded and the cell lies beyond its right or
    // bottom edge. Exact view: the cell PaintedCellAt names, and nothing
    // where it names none.
    void DoMouseSelect(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    // The cell that a paint pass now draws under client-area pixel (X, Y):
    // the one whose DrawItem rectangle (X, Y to X + ItemWidth, Y +
    // ItemHeight, exclusive) holds the pixel, from the same columns and rows
    // as Paint (VisibleRange); in a wrapping map folded into the map, so
    // that GetItem and SetItem reach the cell drawn. Returns false, leaving
    // LX and LY alone, for a pixel outside the client area or where no cell
    // is drawn (beyond a map narrower than the view; negative cell sizes
    // in the default view). A cell size of 0 raises as painting does
    // (default view: EZeroDivide, EInvalidOp; exact view: EItemSizeError,
    // also for negative sizes).
    bool PaintedCellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const;

    // Presents the previous frame, then fires DrawItemBefore and DrawItem
    // for every visible cell, top to bottom, left to right. In the exact
    // view the first column is OffsetX, drawn at X = -(position mod
    // ItemWidth), and columns follow while they start inside the client
    // area: a bounded map stops after its last column, a wrapping one goes
    // on round (LX counts on unfolded, so a wrapping map narrower than the
    // view shows its columns again). Rows likewise. Allocates
    // nothing and does not clear the surface. A repaint that a handler asks
    // for (a setter, or Paint itself) is carried out once after the pass
    // instead of within it; a handler that destroys the map ends the pass.
    // Both events fire whatever the drawing system's state; only the
    // present waits for its start. While the map has no drawing surface
    // (before the start, after a start or a restore that failed, once it
    // has stopped) GetSurface() is the blank surface, which draws nothing.
    void Paint() override;

    // Draws one visible cell; fired by Paint after DrawItemBefore. Unset:
    // nothing is drawn.
    TDrawItem DrawItem;
    // Fired by Paint for each visible cell just before DrawItem, with the
    // same arguments (a background layer, say). May be unset.
    TDrawItem DrawItemBefore;
    // Fills the map; kept for owners, the component never fires it.
    TMakeMap MakeMap;
    // Receives the cell a mouse press names (see DoMouseSelect and MouseDown).
    // May be unset.
    TMouseSelect MouseSelect;
    TChangeAround ChangeAround; // kept for owners; the component never fires it
    // Fired by LoadMap and SaveMap with the file open, for an owner that
    // keeps maps in a format of its own (see there).
    TLoadFromFile LoadFromFile;
    // See LoadFromFile.
    TSaveToFile SaveToFile;

    // The map in a file, in the component's own format unless the owner
    // assigned LoadFromFile / SaveToFile: FileMask (4 bytes, zero-padded) as
    // the signature, the format version, MapWidth, MapHeight, Recicled, the
    // cells, all little-endian 32-bit, and a CRC-32 of all before it.
    //
    // LoadMap replaces the store, the sizes and Recicled only when the whole
    // file is good, then repaints (offsets and cell sizes are left alone); a
    // file of another signature or version, truncated, longer, corrupt or
    // with sizes outside 1 .. 1000 raises EMapFileError and changes nothing.
    // With LoadFromFile assigned it opens the file to read (EFOpenError) and
    // fires it; what the handler does is the handler's.
    void LoadMap(const TFileName& FileName);
    // SaveMap writes a temporary file beside FileName, makes it durable and
    // renames it over FileName, so that a failure at any point (no room, no
    // permission, no folder, the process killed) leaves the old file as it
    // was: it raises EMapFileError (or what the SaveToFile handler raised)
    // and removes the temporary file. With SaveToFile assigned the handler
    // writes the temporary file through the stream it is given.
    void SaveMap(const TFileName& FileName);

    // Exact view: a press reports the cell drawn under the pointer once
    // (DoMouseSelect), or not at all where no cell is drawn.
    //
    // Default view: a press reports its cell twice when the bounded-map
    // test lets it through (once, unchecked, otherwise). Presses and
    // releases the form delivers then fire OnMouseDown and OnMouseUp, as on
    // any control, after the MouseSelect reports. A MouseSelect handler may
    // destroy the map or its form; what would follow is then left out. Two presses
    // on one pixel look the same to MouseSelect, so an owner that acts once
    // per press on the drawn cell overrides MouseDown in a class of its own
    // and asks PaintedCellAt(X, Y, ...) there:
    //
    //     class TEditorMap : public TMapGame {
    //     public:
    //         using TMapGame::TMapGame;
    //         void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X,
    //                        int32_t Y) override {
    //             int32_t LX, LY;
    //             if (Button == mbLeft && PaintedCellAt(X, Y, LX, LY)) {
    //                 SetItem(LX, LY, GetItem(LX, LY) + 1);
    //                 Repaint();
    //             }
    //         }
    //     };
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    // A release does nothing here; the form fires OnMouseUp after it.
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

protected:
    // Allocates a zero-filled store of MapWidth x MapHeight cells.
    virtual void AllocMap();
    // Frees the store, if any.
    virtual void FreeMap();
    // In the exact view, clamps or folds the position for the new size.
    void Resize() override;

private:
    // The view's position, clamped or folded again for the current sizes
    // where its rules say so.
    void KeepPosition();
    // One paint pass: the body of Paint.
    void PaintCells();
    // The store index of a cell, or -1 for a cell outside a bounded map.
    int32_t CellIndex(int32_t LX, int32_t LY) const;

    // The view (default or exact), never null: the scroll position and
    // where cells lie in the client area. Replaced whole by SetExactView.
    std::unique_ptr<TMapView> FView;
    int32_t FMapWidth = 40;
    int32_t FMapHeight = 40;
    int32_t FItemWidth = 32;
    int32_t FItemHeight = 32;
    bool FRecicled = false;
    std::string FFileMask = "MAP0";
    std::unique_ptr<int32_t[]> FCells;
    uint32_t FLayout = 0; // changes whenever the store or the wrapping changes
};

} // namespace mapgame
