// TMapGame: the cell store, the scroll position of both views, the paint
// pass and the mouse selection.
#include <mapgame/component/MapGameComponent.h>

#include <mapgame/component/Arithmetic.h>

#include <algorithm>
#include <climits>
#include <string>

namespace mapgame {

EItemSizeError::EItemSizeError(const char* Name, int32_t Value)
    : EIntError(std::string(Name) + " is " + std::to_string(Value) +
                ": the exact view needs cells at least 1 pixel in size") {}

namespace {
// 64-bit helpers for the exact view; B is positive.
constexpr int64_t FloorDiv(int64_t A, int64_t B) {
    int64_t Q = A / B;
    return (A % B != 0 && A < 0) ? Q - 1 : Q;
}
constexpr int64_t FloorMod(int64_t A, int64_t B) {
    int64_t R = A % B;
    return R < 0 ? R + B : R;
}
// A 64-bit value wrapped to 32 bits, as 32-bit arithmetic would give it.
constexpr int32_t Wrap32(int64_t V) {
    return static_cast<int32_t>(static_cast<uint32_t>(V));
}
} // namespace

TMapGame::TMapGame(TComponent* AOwner) : TDXDraw(AOwner) {
    // The map covers its whole area whenever it paints.
    SetOpaque(true);
    SetBounds(GetLeft(), GetTop(), 128, 96);
    AllocMap();
}

TMapGame::~TMapGame() {
    FreeMap();
}

void TMapGame::AllocMap() {
    std::size_t Count = static_cast<std::size_t>(FMapWidth) * static_cast<std::size_t>(FMapHeight);
    FCells = std::make_unique<int32_t[]>(Count); // value-initialised: all zeros
    ++FLayout;
}

void TMapGame::FreeMap() {
    FCells.reset();
    ++FLayout;
}

// --- Cells -----------------------------------------------------------------

int32_t TMapGame::CellIndex(int32_t LX, int32_t LY) const {
    if (!FCells) return -1;
    if (FRecicled) {
        LX = FoldInto(LX, FMapWidth);
        LY = FoldInto(LY, FMapHeight);
    } else if (LX < 0 || LY < 0 || LX >= FMapWidth || LY >= FMapHeight) {
        return -1;
    }
    return LY * FMapWidth + LX;
}

int32_t TMapGame::GetItem(int32_t LX, int32_t LY) const {
    int32_t Index = CellIndex(LX, LY);
    return Index < 0 ? 0 : FCells[static_cast<std::size_t>(Index)];
}

void TMapGame::SetItem(int32_t LX, int32_t LY, int32_t Value) {
    int32_t Index = CellIndex(LX, LY);
    if (Index >= 0) FCells[static_cast<std::size_t>(Index)] = Value;
}

// --- Settings --------------------------------------------------------------

namespace {
int32_t ClampMapSize(int32_t Value) {
    return std::clamp(Value, 1, TMapGame::MaxMapSize);
}
} // namespace

void TMapGame::SetMapWidth(int32_t Value) {
    if (Value == FMapWidth) return;
    FreeMap();
    FMapWidth = ClampMapSize(Value);
    AllocMap();
    KeepPosition();
    Repaint();
}

void TMapGame::SetMapHeight(int32_t Value) {
    if (Value == FMapHeight) return;
    FreeMap();
    FMapHeight = ClampMapSize(Value);
    AllocMap();
    KeepPosition();
    Repaint();
}

void TMapGame::SetItemWidth(int32_t Value) {
    FItemWidth = Value;
    KeepPosition();
    Repaint();
}

void TMapGame::SetItemHeight(int32_t Value) {
    FItemHeight = Value;
    KeepPosition();
    Repaint();
}

void TMapGame::SetRecicled(bool Value) {
    FRecicled = Value;
    ++FLayout;
    KeepPosition();
    Repaint();
}

// --- Scroll position -------------------------------------------------------

int32_t TMapGame::ViewWidth() const {
    return Round(FloatDiv(GetClientWidth(), FItemWidth));
}
int32_t TMapGame::ViewHeight() const {
    return Round(FloatDiv(GetClientHeight(), FItemHeight));
}

namespace {
// Folds (wrapping map) or clamps (bounded map) one offset.
int32_t NormaliseOffset(int32_t Value, bool Wrapping, int32_t MapSize, int32_t ViewSize) {
    if (Wrapping) return FoldInto(Value, MapSize);
    if (Value < 0) return 0;
    int32_t Last = WrapSub(MapSize, ViewSize);
    return Value >= Last ? Last : Value;
}
} // namespace

int32_t TMapGame::GetOffsetX() const {
    if (!FExactView) return FOffsetX;
    CheckItemSizes();
    return static_cast<int32_t>(NormalisedPixelX(FPixelX) / FItemWidth); // at most MapWidth
}

int32_t TMapGame::GetOffsetY() const {
    if (!FExactView) return FOffsetY;
    CheckItemSizes();
    return static_cast<int32_t>(NormalisedPixelY(FPixelY) / FItemHeight);
}

void TMapGame::SetOffsetX(int32_t Value) {
    if (FExactView) {
        CheckItemSizes();
        SetScrollPixelX(int64_t{Value} * FItemWidth);
        return;
    }
    Value = NormaliseOffset(Value, FRecicled, FMapWidth, FRecicled ? 0 : ViewWidth());
    if (Value == FOffsetX) return;
    FOffsetX = Value;
    Repaint();
}

void TMapGame::SetOffsetY(int32_t Value) {
    if (FExactView) {
        CheckItemSizes();
        SetScrollPixelY(int64_t{Value} * FItemHeight);
        return;
    }
    Value = NormaliseOffset(Value, FRecicled, FMapHeight, FRecicled ? 0 : ViewHeight());
    if (Value == FOffsetY) return;
    FOffsetY = Value;
    Repaint();
}

// --- The exact view ----------------------------------------------------------

void TMapGame::CheckItemSizes() const {
    if (FItemWidth < 1) throw EItemSizeError("ItemWidth", FItemWidth);
    if (FItemHeight < 1) throw EItemSizeError("ItemHeight", FItemHeight);
}

namespace {
// The exact position on one axis, clamped (bounded) or folded (wrapping).
// The map is MapSize cells of ItemSize (positive) pixels, the client area
// Client pixels (not negative).
int64_t NormalisePixel(int64_t Value, bool Wrapping, int32_t MapSize, int32_t ItemSize,
                       int32_t Client) {
    const int64_t Span = int64_t{MapSize} * ItemSize; // at most 1000 * INT32_MAX
    if (Wrapping) return FloorMod(Value, Span);
    return std::clamp<int64_t>(Value, 0, std::max<int64_t>(0, Span - Client));
}
} // namespace

int64_t TMapGame::NormalisedPixelX(int64_t Value) const {
    return NormalisePixel(Value, FRecicled, FMapWidth, FItemWidth, GetClientWidth());
}

int64_t TMapGame::NormalisedPixelY(int64_t Value) const {
    return NormalisePixel(Value, FRecicled, FMapHeight, FItemHeight, GetClientHeight());
}

void TMapGame::KeepPosition() {
    if (!FExactView || !ItemSizesValid()) return;
    FPixelX = NormalisedPixelX(FPixelX);
    FPixelY = NormalisedPixelY(FPixelY);
}

void TMapGame::Resize() {
    KeepPosition();
    TDXDraw::Resize();
}

void TMapGame::SetExactView(bool Value) {
    if (Value == FExactView) return;
    CheckItemSizes();
    if (Value) {
        FPixelX = NormalisedPixelX(int64_t{FOffsetX} * FItemWidth);
        FPixelY = NormalisedPixelY(int64_t{FOffsetY} * FItemHeight);
        FExactView = true;
    } else {
        // Both offsets are worked out before anything is stored: the
        // default view's clamp raises for cell sizes it cannot divide by.
        const int32_t OX = GetOffsetX(), OY = GetOffsetY();
        const int32_t X = NormaliseOffset(OX, FRecicled, FMapWidth, FRecicled ? 0 : ViewWidth());
        const int32_t Y = NormaliseOffset(OY, FRecicled, FMapHeight, FRecicled ? 0 : ViewHeight());
        FOffsetX = X;
        FOffsetY = Y;
        FExactView = false;
    }
    // The exact view's frames reach the screen at Flip only.
    SetPresentOnPaint(!FExactView);
    Repaint();
}

int64_t TMapGame::GetScrollPixelX() const {
    if (FExactView) return FPixelX;
    return int64_t{FOffsetX} * FItemWidth;
}

int64_t TMapGame::GetScrollPixelY() const {
    if (FExactView) return FPixelY;
    return int64_t{FOffsetY} * FItemHeight;
}

namespace {
// The default view's offset for a pixel position: the position's cell,
// rounded down, brought into the 32-bit range without changing what the
// offset setter makes of it.
int32_t OffsetOfPixel(int64_t Value, int32_t ItemSize, int32_t MapSize, bool Wrapping) {
    const int64_t Cell = FloorDiv(Value, ItemSize);
    if (Wrapping) return static_cast<int32_t>(FloorMod(Cell, MapSize));
    return static_cast<int32_t>(std::clamp<int64_t>(Cell, INT32_MIN, INT32_MAX));
}
} // namespace

void TMapGame::SetScrollPixelX(int64_t Value) {
    CheckItemSizes();
    if (!FExactView) {
        SetOffsetX(OffsetOfPixel(Value, FItemWidth, FMapWidth, FRecicled));
        return;
    }
    Value = NormalisedPixelX(Value);
    if (Value == FPixelX) return;
    FPixelX = Value;
    Repaint();
}

void TMapGame::SetScrollPixelY(int64_t Value) {
    CheckItemSizes();
    if (!FExactView) {
        SetOffsetY(OffsetOfPixel(Value, FItemHeight, FMapHeight, FRecicled));
        return;
    }
    Value = NormalisedPixelY(Value);
    if (Value == FPixelY) return;
    FPixelY = Value;
    Repaint();
}

// --- Painting --------------------------------------------------------------

namespace {
// First and last column (or row) for one axis of a paint pass.
void AxisRange(int32_t Offset, int32_t View, int32_t MapSize, bool Wrapping, int32_t& First,
               int32_t& Last) {
    First = WrapSub(Offset, IntMod(View, 2));
    if (Wrapping) {
        // Never more columns than the map has, so none is drawn twice.
        Last = View > MapSize ? WrapAdd(First, MapSize - 1) : WrapAdd(First, View);
    } else {
        if (First < 0) First = 0;
        Last = WrapAdd(First, View);
        if (Last >= MapSize) Last = MapSize - 1;
    }
}
} // namespace

namespace {
// One axis of the exact view: from the cell at the position, drawn at
// -(position mod ItemSize), while cells start inside the client area;
// in a bounded map no further than its last cell.
void ExactAxis(int64_t Position, int32_t ItemSize, int32_t MapSize, int32_t Client, bool Wrapping,
               int32_t& First, int64_t& Count, int32_t& Start) {
    const int64_t Remainder = Position % ItemSize;     // Position is not negative
    First = static_cast<int32_t>(Position / ItemSize); // 0 .. MapSize
    Start = static_cast<int32_t>(-Remainder);
    Count = Client > 0 ? (int64_t{Client} + Remainder + ItemSize - 1) / ItemSize : 0;
    if (!Wrapping) Count = std::clamp<int64_t>(Count, 0, int64_t{MapSize} - First);
}
} // namespace

void TMapGame::PassAxes(TPassAxis& Columns, TPassAxis& Rows) const {
    if (FExactView) {
        CheckItemSizes();
        ExactAxis(NormalisedPixelX(FPixelX), FItemWidth, FMapWidth, GetClientWidth(), FRecicled,
                  Columns.First, Columns.Count, Columns.Start);
        ExactAxis(NormalisedPixelY(FPixelY), FItemHeight, FMapHeight, GetClientHeight(), FRecicled,
                  Rows.First, Rows.Count, Rows.Start);
        return;
    }
    const int32_t W = ViewWidth();
    const int32_t H = ViewHeight();
    int32_t X2, Y2;
    AxisRange(FOffsetX, W, FMapWidth, FRecicled, Columns.First, X2);
    AxisRange(FOffsetY, H, FMapHeight, FRecicled, Rows.First, Y2);
    Columns.Count = int64_t{X2} - Columns.First + 1;
    Rows.Count = int64_t{Y2} - Rows.First + 1;
    Columns.Start = Rows.Start = 0;
}

TVisibleRange TMapGame::VisibleRange() const {
    TPassAxis Columns, Rows;
    PassAxes(Columns, Rows);
    TVisibleRange R;
    R.X1 = Columns.First;
    R.X2 = Wrap32(int64_t{Columns.First} + Columns.Count - 1);
    R.Y1 = Rows.First;
    R.Y2 = Wrap32(int64_t{Rows.First} + Rows.Count - 1);
    return R;
}

void TMapGame::Paint() {
    PaintPass([this] { PaintCells(); });
}

void TMapGame::PaintCells() {
    TDXDraw::Paint();
    TPassAxis Columns, Rows;
    PassAxes(Columns, Rows);
    if (Rows.Count <= 0) return;
    // A handler may destroy the map (or its form): the pass ends there.
    const TDestroyWatch Watch(this);
    // Cells are read straight from the store, stepping the folded column
    // and row along with the loop. Should a handler change the map's size
    // or wrapping mid-pass, the rest of the pass reads through GetItem.
    const uint32_t Layout = FLayout;
    const int32_t MW = FMapWidth, MH = FMapHeight;
    const int32_t FirstCol = FRecicled ? FoldInto(Columns.First, MW) : Columns.First;
    int32_t Row = FRecicled ? FoldInto(Rows.First, MH) : Rows.First;
    int32_t Y = Rows.Start;
    for (int64_t J = 0; J < Rows.Count; ++J) {
        const int32_t CY = Wrap32(Rows.First + J);
        int32_t X = Columns.Start;
        int32_t Col = FirstCol;
        for (int64_t I = 0; I < Columns.Count; ++I) {
            const int32_t CX = Wrap32(Columns.First + I);
            const int32_t Item = Layout == FLayout
                                     ? FCells[static_cast<std::size_t>(Row) * MW + Col]
                                     : GetItem(CX, CY);
            if (DrawItemBefore) {
                DrawItemBefore(X, Y, CX, CY, Item);
                if (Watch.Destroyed()) return;
            }
            if (DrawItem) {
                DrawItem(X, Y, CX, CY, Item);
                if (Watch.Destroyed()) return;
            }
            X = WrapAdd(X, FItemWidth);
            if (++Col == MW) Col = 0;
        }
        Y = WrapAdd(Y, FItemHeight);
        if (++Row == MH) Row = 0;
    }
}

namespace {
// Where cell L lies along one axis of a pass: its first place, from Lo to
// Hi (exclusive, held at INT32_MAX). False where the pass does not draw it.
bool PlaceOnAxis(int32_t First, int64_t Count, int32_t Start, int32_t L, int32_t ItemSize,
                 int32_t MapSize, bool Wrapping, int32_t& Lo, int32_t& Hi) {
    if (ItemSize <= 0 || Count <= 0) return false;
    // The index of the first cell of the pass that is cell L.
    const int64_t K =
        Wrapping ? FloorMod(int64_t{FoldInto(L, MapSize)} - FoldInto(First, MapSize), MapSize)
                 : int64_t{L} - First;
    if (K < 0 || K >= Count) return false;
    // As the pass places it: Start + K * ItemSize, wrapped to 32 bits.
    Lo = Wrap32(Start + K * ItemSize);
    Hi = static_cast<int32_t>(std::min<int64_t>(int64_t{Lo} + ItemSize, INT32_MAX));
    return true;
}
} // namespace

bool TMapGame::CellRect(int32_t LX, int32_t LY, TRect& Rect) const {
    TPassAxis Columns, Rows;
    PassAxes(Columns, Rows); // raises for a cell size of 0, as painting does
    int32_t Left, Right, Top, Bottom;
    if (!PlaceOnAxis(Columns.First, Columns.Count, Columns.Start, LX, FItemWidth, FMapWidth,
                     FRecicled, Left, Right) ||
        !PlaceOnAxis(Rows.First, Rows.Count, Rows.Start, LY, FItemHeight, FMapHeight, FRecicled,
                     Top, Bottom))
        return false;
    Rect = {Left, Top, Right, Bottom};
    return true;
}

// --- Mouse selection -------------------------------------------------------

void TMapGame::CellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    if (FExactView) {
        CheckItemSizes();
        const int64_t CX = FloorDiv(NormalisedPixelX(FPixelX) + X, FItemWidth);
        const int64_t CY = FloorDiv(NormalisedPixelY(FPixelY) + Y, FItemHeight);
        LX = FRecicled ? static_cast<int32_t>(FloorMod(CX, FMapWidth)) : Wrap32(CX);
        LY = FRecicled ? static_cast<int32_t>(FloorMod(CY, FMapHeight)) : Wrap32(CY);
        return;
    }
    LX = WrapAdd(IntDiv(X, FItemWidth), FOffsetX);
    LY = WrapAdd(IntDiv(Y, FItemHeight), FOffsetY);
    if (FRecicled) {
        LX = FoldInto(LX, FMapWidth);
        LY = FoldInto(LY, FMapHeight);
    }
}

void TMapGame::PixelToMap(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    CellAt(X, Y, LX, LY);
}

namespace {
// Along one axis of a paint pass: the index of the last of Count cells,
// Size pixels each, that holds pixel P, or -1 for none. Cell I lies at
// I * Size wrapped to 32 bits, as the pass places it, and covers
// [position, position + Size).
int64_t PaintedIndex(int64_t P, int64_t Size, int64_t Count) {
    if (Count <= 0 || Size <= 0 || P < 0) return -1;
    constexpr int64_t Lap = int64_t{1} << 32, Half = int64_t{1} << 31;
    // Cells whose positions wrapped M times lie at I * Size - M * Lap; the
    // one of them that holds P is (P + M * Lap) / Size. The last cell has
    // wrapped the most; when its lap's candidate lies beyond it, the lap
    // before has one that does not.
    for (int64_t M = ((Count - 1) * Size + Half) / Lap;; --M) {
        int64_t I = (P + M * Lap) / Size;
        if (I < Count) return I;
        if (M == 0) return -1;
    }
}
} // namespace

bool TMapGame::PaintedCellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
    if (FExactView) {
        TPassAxis Columns, Rows;
        PassAxes(Columns, Rows); // raises for a cell size below 1
        if (X < 0 || Y < 0 || X >= GetClientWidth() || Y >= GetClientHeight()) return false;
        // Cell I starts at Start + I * size, Start in -(size - 1) .. 0.
        const int64_t Col = (int64_t{X} - Columns.Start) / FItemWidth;
        const int64_t Row = (int64_t{Y} - Rows.Start) / FItemHeight;
        if (Col >= Columns.Count || Row >= Rows.Count) return false;
        const int64_t CX = Columns.First + Col, CY = Rows.First + Row;
        LX = FRecicled ? static_cast<int32_t>(FloorMod(CX, FMapWidth)) : static_cast<int32_t>(CX);
        LY = FRecicled ? static_cast<int32_t>(FloorMod(CY, FMapHeight)) : static_cast<int32_t>(CY);
        return true;
    }
    const TVisibleRange R = VisibleRange(); // raises for a cell size of 0, as painting does
    if (X < 0 || Y < 0 || X >= GetClientWidth() || Y >= GetClientHeight()) return false;
    const int64_t Col = PaintedIndex(X, FItemWidth, int64_t{R.X2} - R.X1 + 1);
    const int64_t Row = PaintedIndex(Y, FItemHeight, int64_t{R.Y2} - R.Y1 + 1);
    if (Col < 0 || Row < 0) return false;
    // R.X1 + Col lies between R.X1 and R.X2: no overflow.
    LX = static_cast<int32_t>(R.X1 + Col);
    LY = static_cast<int32_t>(R.Y1 + Row);
    if (FRecicled) {
        LX = FoldInto(LX, FMapWidth);
        LY = FoldInto(LY, FMapHeight);
    }
    return true;
}

void TMapGame::DoMouseSelect(TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    if (!MouseSelect) return;
    int32_t LX, LY;
    if (FExactView) {
        if (PaintedCellAt(X, Y, LX, LY)) MouseSelect(Button, X, Y, LX, LY);
        return;
    }
    CellAt(X, Y, LX, LY);
    if (!FRecicled && (LX > FMapWidth || LY > FMapHeight)) return;
    MouseSelect(Button, X, Y, LX, LY);
}

void TMapGame::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // The handler may destroy the map (or its form): nothing of it is
    // touched afterwards then.
    const TDestroyWatch Watch(this);
    const bool Exact = FExactView; // the exact view reports once
    DoMouseSelect(Button, Shift, X, Y);
    if (Watch.Destroyed() || Exact) return;
    if (MouseSelect) {
        int32_t LX, LY;
        PixelToMap(X, Y, LX, LY);
        MouseSelect(Button, X, Y, LX, LY);
    }
}

void TMapGame::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}

} // namespace mapgame
