#include <mapgame/MapGameComponent.h>

#include <mapgame/Arithmetic.h>

#include <algorithm>

namespace mapgame {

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
    Repaint();
}

void TMapGame::SetMapHeight(int32_t Value) {
    if (Value == FMapHeight) return;
    FreeMap();
    FMapHeight = ClampMapSize(Value);
    AllocMap();
    Repaint();
}

void TMapGame::SetItemWidth(int32_t Value) {
    FItemWidth = Value;
    Repaint();
}

void TMapGame::SetItemHeight(int32_t Value) {
    FItemHeight = Value;
    Repaint();
}

void TMapGame::SetRecicled(bool Value) {
    FRecicled = Value;
    ++FLayout;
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

void TMapGame::SetOffsetX(int32_t Value) {
    Value = NormaliseOffset(Value, FRecicled, FMapWidth, FRecicled ? 0 : ViewWidth());
    if (Value == FOffsetX) return;
    FOffsetX = Value;
    Repaint();
}

void TMapGame::SetOffsetY(int32_t Value) {
    Value = NormaliseOffset(Value, FRecicled, FMapHeight, FRecicled ? 0 : ViewHeight());
    if (Value == FOffsetY) return;
    FOffsetY = Value;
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

TVisibleRange TMapGame::VisibleRange() const {
    int32_t W = ViewWidth();
    int32_t H = ViewHeight();
    TVisibleRange R;
    AxisRange(FOffsetX, W, FMapWidth, FRecicled, R.X1, R.X2);
    AxisRange(FOffsetY, H, FMapHeight, FRecicled, R.Y1, R.Y2);
    return R;
}

void TMapGame::Paint() {
    PaintPass([this] { PaintCells(); });
}

void TMapGame::PaintCells() {
    TDXDraw::Paint();
    const TVisibleRange R = VisibleRange();
    if (R.Y2 < R.Y1) return;
    // A handler may destroy the map (or its form): the pass ends there.
    const TDestroyWatch Watch(this);
    // Cells are read straight from the store, stepping the folded column
    // and row along with the loop. Should a handler change the map's size
    // or wrapping mid-pass, the rest of the pass reads through GetItem.
    const uint32_t Layout = FLayout;
    const int32_t MW = FMapWidth, MH = FMapHeight;
    const int32_t FirstCol = FRecicled ? FoldInto(R.X1, MW) : R.X1;
    int32_t Row = FRecicled ? FoldInto(R.Y1, MH) : R.Y1;
    int32_t Y = 0;
    for (int64_t LY = R.Y1; LY <= R.Y2; ++LY) {
        int32_t X = 0;
        int32_t Col = FirstCol;
        for (int64_t LX = R.X1; LX <= R.X2; ++LX) {
            const int32_t CX = static_cast<int32_t>(LX), CY = static_cast<int32_t>(LY);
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

// --- Mouse selection -------------------------------------------------------

void TMapGame::CellAt(int32_t X, int32_t Y, int32_t& LX, int32_t& LY) const {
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
    CellAt(X, Y, LX, LY);
    if (!FRecicled && (LX > FMapWidth || LY > FMapHeight)) return;
    MouseSelect(Button, X, Y, LX, LY);
}

void TMapGame::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // The handler may destroy the map (or its form): nothing of it is
    // touched afterwards then.
    const TDestroyWatch Watch(this);
    DoMouseSelect(Button, Shift, X, Y);
    if (Watch.Destroyed()) return;
    if (MouseSelect) {
        int32_t LX, LY;
        PixelToMap(X, Y, LX, LY);
        MouseSelect(Button, X, Y, LX, LY);
    }
}

void TMapGame::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {}

} // namespace mapgame
