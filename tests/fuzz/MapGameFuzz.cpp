// Fuzzes the map component as a plain model: a TMapGame with no owner (no
// window system, no SDL), driven by a sequence of calls decoded from the
// input, each checked against a model of its own kept beside it.
//
// Input: a stream of operations, read front to back. Each starts with one
// byte naming the operation (byte % kOpCount); its arguments follow. A 32-bit
// argument is a selector byte that picks one of the interesting values
// (0, 1, -1, the extremes, the map size limits, small ranges) or, for most
// selectors, the next four bytes little-endian; a map size is first either
// a small value (an even byte, then one byte) or such an argument (an odd
// byte). Exhausted input reads as 0.
//
// Checked as it goes, after every call:
//  - every error is an exception derived from Exception, and one comes
//    exactly when the model says a division by zero is met; nothing else
//    may escape, and the process must not crash, trap or hang;
//  - every property reads back what the setters' rules leave, with the view
//    size computed exactly in integers (round half to even);
//  - a value written to a cell reads back and no other cell changes (a
//    shadow copy of the store; whole-map comparisons for small maps);
//  - a scroll offset lies where the fold or the clamp puts it;
//  - each paint pass reports exactly the columns and rows of the painting
//    rules, in order, X and Y stepping by the cell size from 0, Item the
//    folded cell's value, DrawItemBefore just before DrawItem;
//  - repaints come exactly from the setters that repaint, when the control
//    has a window;
//  - a press reports the cell under it once or twice as the selection rules
//    say, and the base press and release events never fire.
#include "FuzzCheck.h"

#include <MapGame.h>
#include <mapgame/controls/SysUtils.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace mapgame;

namespace {

using fuzz::Fail;

// --- Independent arithmetic --------------------------------------------------

int32_t Wrap(int64_t V) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(V)));
}
int32_t Plus(int32_t A, int32_t B) {
    return Wrap(static_cast<int64_t>(A) + B);
}
int32_t Minus(int32_t A, int32_t B) {
    return Wrap(static_cast<int64_t>(A) - B);
}

// V brought into 0 .. N - 1 by whole multiples of N.
int32_t Fold(int32_t V, int32_t N) {
    int64_t R = static_cast<int64_t>(V) % N;
    return static_cast<int32_t>(R < 0 ? R + N : R);
}

// A div B truncating toward zero, wrapped to 32 bits; nullopt for B = 0.
std::optional<int32_t> TruncDiv(int32_t A, int32_t B) {
    if (B == 0) return std::nullopt;
    return Wrap(static_cast<int64_t>(A) / B);
}

// Round(Client / Item), exact halves to even, worked out in integers; nullopt
// where the floating-point division raises (Item 0).
std::optional<int32_t> ViewSize(int32_t Client, int32_t Item) {
    if (Item == 0) return std::nullopt;
    int64_t N = Client, D = Item;
    if (D < 0) {
        N = -N;
        D = -D;
    }
    int64_t Q = N / D, R = N % D;
    if (R < 0) { // floor
        Q -= 1;
        R += D;
    }
    if (2 * R > D || (2 * R == D && (Q & 1) != 0)) ++Q;
    return static_cast<int32_t>(Q);
}

// --- The model -----------------------------------------------------------------

struct TRange {
    int32_t X1, X2, Y1, Y2;
    int64_t Columns() const { return X2 >= X1 ? int64_t{X2} - X1 + 1 : 0; }
    int64_t Rows() const { return Y2 >= Y1 ? int64_t{Y2} - Y1 + 1 : 0; }
    int64_t Cells() const { return Y2 < Y1 ? 0 : Columns() * Rows(); }
};

// One axis of a pass: first := offset - (view mod 2), the remainder with the
// sign of the view; wrapping: last := first + view, or first + size - 1 for a
// view wider than the map; bounded: first raised to 0, last := first + view
// lowered to size - 1. All in 32-bit wraparound.
void PassAxis(int32_t Offset, int32_t View, int32_t Size, bool Wrapping, int32_t& First,
              int32_t& Last) {
    int32_t Remainder = View % 2 == 0 ? 0 : (View < 0 ? -1 : 1);
    First = Minus(Offset, Remainder);
    if (Wrapping) {
        Last = View > Size ? Plus(First, Size - 1) : Plus(First, View);
        return;
    }
    if (First < 0) First = 0;
    Last = Plus(First, View);
    if (Last >= Size) Last = Size - 1;
}

struct TModel {
    int32_t MapWidth = 40, MapHeight = 40, ItemWidth = 32, ItemHeight = 32;
    bool Recicled = false;
    int32_t OffsetX = 0, OffsetY = 0;
    int32_t Left = 0, Top = 0, ClientWidth = 128, ClientHeight = 96;
    // The shadow store: dense for small maps, only the written cells of
    // large ones (every other cell is 0), so that a new large store costs
    // the model nothing.
    static constexpr int64_t kDenseArea = 65536;
    std::vector<int32_t> Dense = std::vector<int32_t>(40 * 40, 0);
    std::unordered_map<int64_t, int32_t> Sparse;

    int64_t Area() const { return int64_t{MapWidth} * MapHeight; }
    // The store index a coordinate names, or -1 (bounded, outside).
    int64_t Index(int32_t LX, int32_t LY) const {
        if (Recicled) return int64_t{Fold(LY, MapHeight)} * MapWidth + Fold(LX, MapWidth);
        if (LX < 0 || LY < 0 || LX >= MapWidth || LY >= MapHeight) return -1;
        return int64_t{LY} * MapWidth + LX;
    }
    int32_t At(int64_t I) const {
        if (Area() <= kDenseArea) return Dense[static_cast<std::size_t>(I)];
        auto It = Sparse.find(I);
        return It == Sparse.end() ? 0 : It->second;
    }
    void Store(int64_t I, int32_t Value) {
        if (Area() <= kDenseArea)
            Dense[static_cast<std::size_t>(I)] = Value;
        else
            Sparse[I] = Value;
    }
    int32_t Item(int32_t LX, int32_t LY) const {
        int64_t I = Index(LX, LY);
        return I < 0 ? 0 : At(I);
    }
    void ReplaceStore() {
        Sparse.clear();
        if (Area() <= kDenseArea) Dense.assign(static_cast<std::size_t>(Area()), 0);
    }

    bool ViewRaises() const { return ItemWidth == 0 || ItemHeight == 0; }
    TRange Range() const {
        TRange R{};
        PassAxis(OffsetX, *ViewSize(ClientWidth, ItemWidth), MapWidth, Recicled, R.X1, R.X2);
        PassAxis(OffsetY, *ViewSize(ClientHeight, ItemHeight), MapHeight, Recicled, R.Y1, R.Y2);
        return R;
    }
    int64_t PassCells() const { return ViewRaises() ? 0 : Range().Cells(); }
};

// --- The component under test, and the check of its paint passes ---------------

struct TPassCheck;

class TFuzzMap : public TMapGame {
public:
    TFuzzMap() : TMapGame(nullptr) {}
    void SetWindow(bool On) { SetHandleAllocated(On); }
    void Paint() override;
    TPassCheck* Check = nullptr;
};

// A change made from inside a DrawItem handler, part way through a pass.
struct TMidPassChange {
    int64_t AtDraw = -1; // the DrawItem call (counted from 0) that makes it
    uint8_t Kind = 0;
    int32_t A = 0, B = 0, C = 0;
};

struct TPassCheck {
    TModel& M;
    TFuzzMap& Map;
    bool DrawAssigned = false, BeforeAssigned = false;
    int64_t Passes = 0;
    TMidPassChange Change;

    bool Active = false, ExpectRaise = false;
    TRange R{};
    int32_t LX = 0, LY = 0, X = 0, Y = 0;
    int64_t Remaining = 0, Draws = 0;
    bool BeforeSeen = false;

    TPassCheck(TModel& AModel, TFuzzMap& AMap) : M(AModel), Map(AMap) {}

    void Begin() {
        if (Active) Fail("a paint pass began inside another one");
        Active = true;
        ++Passes;
        ExpectRaise = M.ViewRaises();
        if (ExpectRaise) return;
        R = M.Range();
        LX = R.X1;
        LY = R.Y1;
        X = Y = 0;
        // With neither event assigned the pass reports nothing.
        Remaining = DrawAssigned || BeforeAssigned ? R.Cells() : 0;
        Draws = 0;
        BeforeSeen = false;
    }

    void End(bool Raised) {
        Active = false;
        if (Raised != ExpectRaise)
            Fail("paint pass %s, expected it %s", Raised ? "raised" : "did not raise",
                 ExpectRaise ? "to raise" : "not to");
        if (!Raised && Remaining != 0)
            Fail("paint pass ended with %lld cells unreported (range %d..%d x %d..%d)",
                 static_cast<long long>(Remaining), R.X1, R.X2, R.Y1, R.Y2);
        Change.AtDraw = -1;
    }

    void Expect(const char* Event, int32_t AX, int32_t AY, int32_t ALX, int32_t ALY, int32_t Item) {
        if (!Active || ExpectRaise) Fail("%s outside a paint pass", Event);
        if (Remaining <= 0)
            Fail("%s beyond the pass's range %d..%d x %d..%d", Event, R.X1, R.X2, R.Y1, R.Y2);
        CHECK_EQ(ALX, LX);
        CHECK_EQ(ALY, LY);
        CHECK_EQ(AX, X);
        CHECK_EQ(AY, Y);
        CHECK_EQ(Item, M.Item(LX, LY));
    }

    void Next() {
        --Remaining;
        BeforeSeen = false;
        if (LX == R.X2) {
            LX = R.X1;
            X = 0;
            LY = Plus(LY, 1);
            Y = Plus(Y, M.ItemHeight);
        } else {
            LX = Plus(LX, 1);
            X = Plus(X, M.ItemWidth);
        }
    }

    void OnBefore(int32_t AX, int32_t AY, int32_t ALX, int32_t ALY, int32_t Item) {
        Expect("DrawItemBefore", AX, AY, ALX, ALY, Item);
        if (BeforeSeen) Fail("DrawItemBefore twice for one cell");
        BeforeSeen = true;
        if (!DrawAssigned) Next();
    }

    void OnDraw(int32_t AX, int32_t AY, int32_t ALX, int32_t ALY, int32_t Item) {
        Expect("DrawItem", AX, AY, ALX, ALY, Item);
        if (BeforeAssigned && !BeforeSeen) Fail("DrawItem without DrawItemBefore first");
        if (Draws++ == Change.AtDraw) MakeChange();
        Next();
    }

    // Changes the map under the pass (the control has no window then, so
    // nothing repaints); the rest of the pass must read the changed map.
    void MakeChange() {
        switch (Change.Kind % 4) {
        case 0:
            Map.SetMapWidth(Change.A);
            if (Change.A != M.MapWidth) {
                M.MapWidth = std::clamp(Change.A, 1, TMapGame::MaxMapSize);
                M.ReplaceStore();
            }
            break;
        case 1:
            Map.SetMapHeight(Change.A);
            if (Change.A != M.MapHeight) {
                M.MapHeight = std::clamp(Change.A, 1, TMapGame::MaxMapSize);
                M.ReplaceStore();
            }
            break;
        case 2:
            Map.SetRecicled(!M.Recicled);
            M.Recicled = !M.Recicled;
            break;
        default: {
            Map.SetItem(Change.A, Change.B, Change.C);
            int64_t I = M.Index(Change.A, Change.B);
            if (I >= 0) M.Store(I, Change.C);
            break;
        }
        }
    }
};

void TFuzzMap::Paint() {
    Check->Begin();
    try {
        TMapGame::Paint();
    } catch (...) {
        Check->End(true);
        throw;
    }
    Check->End(false);
}

// --- Decoding ------------------------------------------------------------------

class TReader {
public:
    TReader(const uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
    bool Done() const { return FPos >= FSize; }
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    uint32_t Raw32() {
        uint32_t V = 0;
        for (int I = 0; I < 4; ++I)
            V |= static_cast<uint32_t>(Byte()) << (8 * I);
        return V;
    }
    uint16_t Raw16() {
        uint16_t Low = Byte();
        uint16_t High = Byte();
        return static_cast<uint16_t>(Low | (High << 8));
    }
    int16_t Int16() { return static_cast<int16_t>(Raw16()); }
    // A 32-bit value, biased toward the ones that matter.
    int32_t Int32() {
        uint8_t Selector = Byte();
        switch (Selector % 24) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return -1;
        case 3:
            return INT32_MIN;
        case 4:
            return INT32_MAX;
        case 5:
            return INT32_MIN + 1;
        case 6:
            return INT32_MAX - 1;
        case 7:
            return 1000;
        case 8:
            return 1001;
        case 9:
            return 4000;
        case 10:
        case 11:
        case 12:
            return static_cast<int32_t>(Byte() % 130) - 64; // -64 .. 65
        case 13:
        case 14:
            return static_cast<int32_t>(Raw16() % 7001) - 2000; // -2000 .. 5000
        case 15:
            return 536;
        case 16:
            return 348;
        case 17:
            return 32;
        default:
            return static_cast<int32_t>(Raw32());
        }
    }

    // A map size: half the time a small one (a large store costs a fresh
    // allocation per call), else any value as Int32 picks it.
    int32_t MapSize() {
        uint8_t Selector = Byte();
        if (Selector & 1) return Int32();
        return static_cast<int32_t>(Byte() % 80) - 5; // -5 .. 74
    }

private:
    const uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

enum TOp : uint8_t {
    opMapWidth,
    opMapHeight,
    opItemWidth,
    opItemHeight,
    opRecicled,
    opBounds,
    opSetItem,
    opGetItem,
    opOffsetX,
    opOffsetY,
    opPaint,
    opPixelToMap,
    opMouseDown,
    opMouseUp,
    opWindow,
    opEvents,
    opMidPassChange,
    opViewSize,
    opFileMask,
    kOpCount
};

// Paint passes cost one or two handler calls per cell; a view can hold
// about 1001 x 1001 cells. One input may report this many cells in all;
// beyond it, setters run with the window taken away and Paint is skipped.
constexpr int64_t kCellBudget = 200'000;
// Stores up to this many cells are compared whole after every write.
constexpr int64_t kWholeCompareArea = 4096;
constexpr int kMaxOps = 400;

class TRun {
public:
    TRun() : Check(M, Map) {
        Map.Check = &Check;
        Map.OnMouseDown = [](TComponent*, TMouseButton, TShiftState, int32_t, int32_t) {
            Fail("OnMouseDown fired");
        };
        Map.OnMouseUp = [](TComponent*, TMouseButton, TShiftState, int32_t, int32_t) {
            Fail("OnMouseUp fired");
        };
        AssignEvents(false, false, false);
    }

    void Execute(TReader& In) {
        for (int N = 0; N < kMaxOps && !In.Done(); ++N)
            Step(In);
        if (M.Area() <= 4 * kWholeCompareArea) CompareStore();
        // Every cell written to a large store still holds its value.
        for (const auto& [Index, Value] : M.Sparse) {
            int32_t LX = static_cast<int32_t>(Index % M.MapWidth);
            int32_t LY = static_cast<int32_t>(Index / M.MapWidth);
            if (Map.GetItem(LX, LY) != Value)
                Fail("cell (%d, %d) lost its value %d", LX, LY, Value);
        }
    }

private:
    void AssignEvents(bool Draw, bool Before, bool Select) {
        Check.DrawAssigned = Draw;
        Check.BeforeAssigned = Before;
        if (Draw)
            Map.DrawItem = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY, int32_t Item) {
                Check.OnDraw(X, Y, LX, LY, Item);
            };
        else
            Map.DrawItem = nullptr;
        if (Before)
            Map.DrawItemBefore = [this](int32_t X, int32_t Y, int32_t LX, int32_t LY,
                                        int32_t Item) { Check.OnBefore(X, Y, LX, LY, Item); };
        else
            Map.DrawItemBefore = nullptr;
        if (Select)
            Map.MouseSelect = [this](TMouseButton Button, int32_t X, int32_t Y, int32_t LX,
                                     int32_t LY) {
                Selections.push_back({Button, X, Y, LX, LY});
            };
        else
            Map.MouseSelect = nullptr;
    }

    // Runs one call. Passes is how many repaints it makes with a window,
    // Raises whether it raises an error (before or in those repaints).
    template <typename F> void Call(const char* Name, F&& Body, bool Raises, int64_t Repaints) {
        int64_t Before = Check.Passes;
        bool Raised = false;
        try {
            Body();
        } catch (const Exception& E) {
            Raised = true;
            if (E.what() == nullptr || *E.what() == '\0')
                Fail("%s raised an error without a message", Name);
        } catch (const std::exception& E) {
            Fail("%s raised %s, not an Exception", Name, E.what());
        } catch (...) {
            Fail("%s raised something that is not an exception", Name);
        }
        if (Raised != Raises)
            Fail("%s %s, expected it %s", Name, Raised ? "raised" : "did not raise",
                 Raises ? "to raise" : "not to");
        if (Check.Passes - Before != Repaints)
            Fail("%s painted %lld times, expected %lld", Name,
                 static_cast<long long>(Check.Passes - Before), static_cast<long long>(Repaints));
        CompareProperties(Name);
    }

    // A setter that repaints when the control has a window: its pass runs
    // on the state the setter leaves (Post). Over the budget the call runs
    // without the window.
    template <typename F> void Setter(const char* Name, F&& Body, bool Repaints) {
        bool Paints = Repaints && Window;
        if (Paints) {
            int64_t Cells = M.PassCells();
            if (Cells > Budget)
                Paints = false;
            else
                Budget -= Cells;
        }
        if (Window && !Paints) Map.SetWindow(false);
        Call(Name, Body, Paints && M.ViewRaises(), Paints ? 1 : 0);
        if (Window && !Paints) Map.SetWindow(true);
    }

    void CompareProperties(const char* Name) {
        auto Same = [Name](const char* What, long long Got, long long Want) {
            if (Got != Want) Fail("after %s: %s is %lld, expected %lld", Name, What, Got, Want);
        };
        Same("MapWidth", Map.GetMapWidth(), M.MapWidth);
        Same("MapHeight", Map.GetMapHeight(), M.MapHeight);
        Same("ItemWidth", Map.GetItemWidth(), M.ItemWidth);
        Same("ItemHeight", Map.GetItemHeight(), M.ItemHeight);
        Same("Recicled", Map.GetRecicled(), M.Recicled);
        Same("OffsetX", Map.GetOffsetX(), M.OffsetX);
        Same("OffsetY", Map.GetOffsetY(), M.OffsetY);
        Same("Left", Map.GetLeft(), M.Left);
        Same("Top", Map.GetTop(), M.Top);
        Same("ClientWidth", Map.GetClientWidth(), M.ClientWidth);
        Same("ClientHeight", Map.GetClientHeight(), M.ClientHeight);
    }

    void CompareStore() {
        // Reads through the bounded addressing, whatever the wrapping.
        for (int32_t LY = 0; LY < M.MapHeight; ++LY)
            for (int32_t LX = 0; LX < M.MapWidth; ++LX) {
                int32_t Got = Map.GetItem(LX, LY);
                int32_t Want = M.At(int64_t{LY} * M.MapWidth + LX);
                if (Got != Want) Fail("cell (%d, %d) holds %d, expected %d", LX, LY, Got, Want);
            }
    }

    // After a write to (LX, LY) of a large store: the cell, its neighbours
    // and the cell a transposed layout would have used.
    void CompareAround(int32_t LX, int32_t LY) {
        for (int32_t DY = -1; DY <= 1; ++DY)
            for (int32_t DX = -1; DX <= 1; ++DX) {
                int32_t CX = Plus(LX, DX), CY = Plus(LY, DY);
                CHECK_EQ(Map.GetItem(CX, CY), M.Item(CX, CY));
            }
        CHECK_EQ(Map.GetItem(LY, LX), M.Item(LY, LX));
    }

    void MapSize(bool Width, int32_t Value) {
        int32_t& Field = Width ? M.MapWidth : M.MapHeight;
        bool Changes = Value != Field;
        if (Changes) {
            Field = std::clamp(Value, 1, TMapGame::MaxMapSize);
            M.ReplaceStore();
        }
        Setter(
            Width ? "SetMapWidth" : "SetMapHeight",
            [&] { Width ? Map.SetMapWidth(Value) : Map.SetMapHeight(Value); }, Changes);
        if (Changes && M.Area() <= kWholeCompareArea) CompareStore();
    }

    void Offset(bool Horizontal, int32_t Value) {
        int32_t Size = Horizontal ? M.MapWidth : M.MapHeight;
        int32_t& Field = Horizontal ? M.OffsetX : M.OffsetY;
        const char* Name = Horizontal ? "SetOffsetX" : "SetOffsetY";
        auto Body = [&] { Horizontal ? Map.SetOffsetX(Value) : Map.SetOffsetY(Value); };
        int32_t Want;
        if (M.Recicled) {
            Want = Fold(Value, Size);
        } else {
            std::optional<int32_t> View = Horizontal ? ViewSize(M.ClientWidth, M.ItemWidth)
                                                     : ViewSize(M.ClientHeight, M.ItemHeight);
            if (!View) { // the clamp divides by zero: nothing changes
                Call(Name, Body, true, 0);
                return;
            }
            int32_t Last = Minus(Size, *View);
            Want = Value < 0 ? 0 : (Value >= Last ? Last : Value);
        }
        bool Changes = Want != Field;
        Field = Want;
        Setter(Name, Body, Changes);
    }

    void Paint() {
        int64_t Cells = M.PassCells();
        if (Cells > Budget) return;
        Budget -= Cells;
        Call(
            "Paint", [&] { Map.Paint(); }, M.ViewRaises(), 1);
    }

    void PixelToMap(int32_t X, int32_t Y) {
        std::optional<int32_t> CX = TruncDiv(X, M.ItemWidth), CY = TruncDiv(Y, M.ItemHeight);
        int32_t LX = INT32_MIN, LY = INT32_MIN;
        Call(
            "PixelToMap", [&] { Map.PixelToMap(X, Y, LX, LY); }, !CX || !CY, 0);
        if (!CX || !CY) return;
        int32_t WantX = Plus(*CX, M.OffsetX), WantY = Plus(*CY, M.OffsetY);
        if (M.Recicled) {
            WantX = Fold(WantX, M.MapWidth);
            WantY = Fold(WantY, M.MapHeight);
        }
        CHECK_EQ(LX, WantX);
        CHECK_EQ(LY, WantY);
    }

    void MouseDown(TMouseButton Button, int16_t X, int16_t Y) {
        Selections.clear();
        bool Assigned = static_cast<bool>(Map.MouseSelect);
        std::optional<int32_t> CX = TruncDiv(X, M.ItemWidth), CY = TruncDiv(Y, M.ItemHeight);
        bool Raises = Assigned && (!CX || !CY);
        Call(
            "MouseDown", [&] { Map.MouseDown(Button, TShiftState{}, X, Y); }, Raises, 0);
        if (!Assigned || Raises) {
            CHECK_EQ(Selections.size(), 0);
            return;
        }
        int32_t LX = Plus(*CX, M.OffsetX), LY = Plus(*CY, M.OffsetY);
        if (M.Recicled) {
            LX = Fold(LX, M.MapWidth);
            LY = Fold(LY, M.MapHeight);
        }
        bool Twice = M.Recicled || !(LX > M.MapWidth || LY > M.MapHeight);
        CHECK_EQ(Selections.size(), Twice ? 2 : 1);
        for (const TSelection& S : Selections) {
            CHECK_EQ(S.Button, Button);
            CHECK_EQ(S.X, X);
            CHECK_EQ(S.Y, Y);
            CHECK_EQ(S.LX, LX);
            CHECK_EQ(S.LY, LY);
        }
    }

    void Step(TReader& In) {
        uint8_t Op = In.Byte() % kOpCount;
        switch (Op) {
        case opMapWidth:
            MapSize(true, In.MapSize());
            break;
        case opMapHeight:
            MapSize(false, In.MapSize());
            break;
        case opItemWidth: {
            int32_t V = In.Int32();
            M.ItemWidth = V;
            Setter(
                "SetItemWidth", [&] { Map.SetItemWidth(V); }, true);
            break;
        }
        case opItemHeight: {
            int32_t V = In.Int32();
            M.ItemHeight = V;
            Setter(
                "SetItemHeight", [&] { Map.SetItemHeight(V); }, true);
            break;
        }
        case opRecicled: {
            bool V = In.Byte() & 1;
            M.Recicled = V;
            Setter(
                "SetRecicled", [&] { Map.SetRecicled(V); }, true);
            break;
        }
        case opBounds: {
            int32_t L = In.Int32(), T = In.Int32(), W = In.Int32(), H = In.Int32();
            M.Left = L;
            M.Top = T;
            M.ClientWidth = std::max(W, 0);
            M.ClientHeight = std::max(H, 0);
            Call(
                "SetBounds", [&] { Map.SetBounds(L, T, W, H); }, false, 0);
            break;
        }
        case opSetItem: {
            int32_t LX = In.Int32(), LY = In.Int32(), V = In.Int32();
            int64_t I = M.Index(LX, LY);
            if (I >= 0) M.Store(I, V);
            Call(
                "SetItem", [&] { Map.SetItem(LX, LY, V); }, false, 0);
            CHECK_EQ(Map.GetItem(LX, LY), I >= 0 ? V : 0);
            if (M.Area() <= kWholeCompareArea)
                CompareStore();
            else
                CompareAround(LX, LY);
            break;
        }
        case opGetItem: {
            int32_t LX = In.Int32(), LY = In.Int32();
            int32_t Got = 0;
            Call(
                "GetItem", [&] { Got = Map.GetItem(LX, LY); }, false, 0);
            CHECK_EQ(Got, M.Item(LX, LY));
            break;
        }
        case opOffsetX:
            Offset(true, In.Int32());
            break;
        case opOffsetY:
            Offset(false, In.Int32());
            break;
        case opPaint:
            Paint();
            break;
        case opPixelToMap: {
            int32_t X = In.Int32(), Y = In.Int32();
            PixelToMap(X, Y);
            break;
        }
        case opMouseDown: {
            auto Button = static_cast<TMouseButton>(In.Byte() % 3);
            int16_t X = In.Int16(), Y = In.Int16();
            MouseDown(Button, X, Y);
            break;
        }
        case opMouseUp: {
            Selections.clear();
            auto Button = static_cast<TMouseButton>(In.Byte() % 3);
            int16_t X = In.Int16(), Y = In.Int16();
            Call(
                "MouseUp", [&] { Map.MouseUp(Button, TShiftState{}, X, Y); }, false, 0);
            CHECK_EQ(Selections.size(), 0);
            break;
        }
        case opWindow:
            Window = In.Byte() & 1;
            Map.SetWindow(Window);
            break;
        case opEvents: {
            uint8_t Flags = In.Byte();
            AssignEvents(Flags & 1, Flags & 2, Flags & 4);
            break;
        }
        case opMidPassChange: {
            // Takes effect in the next explicit Paint, without the window
            // so that the change itself does not repaint.
            TMidPassChange C;
            C.AtDraw = In.Byte();
            C.Kind = In.Byte();
            C.A = In.Int32();
            C.B = In.Int32();
            C.C = In.Int32();
            if (!Check.DrawAssigned) break;
            bool HadWindow = Window;
            Map.SetWindow(false);
            Window = false;
            Check.Change = C;
            Paint();
            Check.Change.AtDraw = -1;
            Window = HadWindow;
            Map.SetWindow(Window);
            if (M.Area() <= kWholeCompareArea) CompareStore();
            break;
        }
        case opViewSize: {
            std::optional<int32_t> W = ViewSize(M.ClientWidth, M.ItemWidth);
            std::optional<int32_t> H = ViewSize(M.ClientHeight, M.ItemHeight);
            int32_t GotW = 0, GotH = 0;
            Call(
                "ViewWidth", [&] { GotW = Map.ViewWidth(); }, !W, 0);
            Call(
                "ViewHeight", [&] { GotH = Map.ViewHeight(); }, !H, 0);
            if (W) CHECK_EQ(GotW, *W);
            if (H) CHECK_EQ(GotH, *H);
            TVisibleRange Got;
            Call(
                "VisibleRange", [&] { Got = Map.VisibleRange(); }, !W || !H, 0);
            if (W && H) {
                TRange R = M.Range();
                CHECK_EQ(Got.X1, R.X1);
                CHECK_EQ(Got.X2, R.X2);
                CHECK_EQ(Got.Y1, R.Y1);
                CHECK_EQ(Got.Y2, R.Y2);
            }
            break;
        }
        case opFileMask: {
            std::string Mask;
            for (uint8_t N = In.Byte() % 9; N > 0; --N)
                Mask.push_back(static_cast<char>(In.Byte()));
            Call(
                "SetFileMask", [&] { Map.SetFileMask(Mask); }, false, 0);
            if (Map.GetFileMask() != Mask.substr(0, 4))
                Fail("FileMask kept more or less than 4 characters");
            break;
        }
        default:
            break;
        }
    }

    struct TSelection {
        TMouseButton Button;
        int32_t X, Y, LX, LY;
    };

    TModel M;
    TFuzzMap Map;
    TPassCheck Check;
    bool Window = false;
    int64_t Budget = kCellBudget;
    std::vector<TSelection> Selections;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    TReader In(Data, Size);
    TRun Run;
    Run.Execute(In);
    return 0;
}
