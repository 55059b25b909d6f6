// The controls on their own, with no window system: ownership and its
// destruction order, destroy watches, parents, alignment, hit-testing and
// re-entrant paint passes.
#include <mapgame/controls/Controls.h>
#include <mapgame/controls/DXDraws.h>
#include <mapgame/controls/SysUtils.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mapgame {
namespace {

// A component that reports its destruction, and may act while it goes.
class TNoted : public TComponent {
public:
    TNoted(TComponent* AOwner, std::string AName, std::vector<std::string>& ALog)
        : TComponent(AOwner), FLog(ALog) {
        SetName(std::move(AName));
    }
    ~TNoted() override {
        FLog.push_back(GetName());
        if (OnDestroy) OnDestroy();
    }
    std::function<void()> OnDestroy;

private:
    std::vector<std::string>& FLog;
};

TEST(OwnershipTest, OwnedComponentsGoLastCreatedFirst) {
    std::vector<std::string> Log;
    {
        TComponent Owner(nullptr);
        new TNoted(&Owner, "a", Log);
        auto* B = new TNoted(&Owner, "b", Log);
        new TNoted(B, "b1", Log);
        new TNoted(&Owner, "c", Log);
        EXPECT_EQ(Owner.GetComponentCount(), 3);
    }
    // An owned component's own components go with it, during its destructor.
    EXPECT_EQ(Log, (std::vector<std::string>{"c", "b", "b1", "a"}));
}

TEST(OwnershipTest, AComponentDestroyedOnItsOwnLeavesItsOwnersList) {
    std::vector<std::string> Log;
    TComponent Owner(nullptr);
    auto* A = new TNoted(&Owner, "a", Log);
    auto* B = new TNoted(&Owner, "b", Log);
    delete A;
    ASSERT_EQ(Owner.GetComponentCount(), 1);
    EXPECT_EQ(Owner.GetComponent(0), B);
    EXPECT_THROW(Owner.GetComponent(1), EListError);
    EXPECT_THROW(Owner.GetComponent(-1), EListError);
}

TEST(OwnershipTest, AComponentThatDestroysASiblingWhileGoingLeavesNothingBehind) {
    std::vector<std::string> Log;
    {
        TComponent Owner(nullptr);
        auto* A = new TNoted(&Owner, "a", Log);
        auto* B = new TNoted(&Owner, "b", Log);
        new TNoted(&Owner, "c", Log);
        // b, destroyed by its owner, destroys a, which the owner still lists.
        B->OnDestroy = [A] { delete A; };
    }
    EXPECT_EQ(Log, (std::vector<std::string>{"c", "b", "a"}));
}

TEST(DestroyWatchTest, NestedWatchesAllSeeTheDestruction) {
    std::vector<std::string> Log;
    auto* C = new TNoted(nullptr, "c", Log);
    TDestroyWatch Outer(C);
    {
        TDestroyWatch Ended(C); // ends first: it must leave the chain
    }
    TDestroyWatch Inner(C);
    EXPECT_FALSE(Outer.Destroyed());
    EXPECT_FALSE(Inner.Destroyed());
    delete C;
    EXPECT_TRUE(Outer.Destroyed());
    EXPECT_TRUE(Inner.Destroyed());
}

TEST(DestroyWatchTest, AWatchOfNothingCountsAsDestroyed) {
    TDestroyWatch Watch(nullptr);
    EXPECT_TRUE(Watch.Destroyed());
}

TEST(DestroyWatchTest, AWatchEndingAfterItsComponentTouchesNothingOfIt) {
    std::vector<std::string> Log;
    auto* C = new TNoted(nullptr, "c", Log);
    auto* Watch = new TDestroyWatch(C);
    delete C;
    EXPECT_TRUE(Watch->Destroyed());
    delete Watch; // the sanitizers catch a write to the freed component
}

// A container with a window of its own to give, and its paint passes.
class TBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    void Allocate(bool Value) { SetHandleAllocated(Value); }
    TWindowHandle AskedWindow() const { return FormWindowNeeded(); }
};

// A control that counts its paints and runs Body inside each pass.
class TPainter : public TControl {
public:
    using TControl::TControl;
    void Allocate(bool Value) { SetHandleAllocated(Value); }
    void Paint() override {
        // A copy: a body may destroy the control, and Body with it.
        auto Run = Body;
        PaintPass([this, &Run] {
            ++Paints;
            if (Run) Run(*this);
        });
    }
    int Paints = 0;
    std::function<void(TPainter&)> Body;
};

TEST(ParentTest, SetParentMovesTheControlBetweenContainers) {
    TComponent Owner(nullptr);
    auto* A = new TBox(&Owner);
    auto* B = new TBox(&Owner);
    auto* C = new TPainter(&Owner);
    C->SetParent(A);
    ASSERT_EQ(A->GetControlCount(), 1);
    EXPECT_EQ(A->GetControl(0), C);
    C->SetParent(B);
    EXPECT_EQ(A->GetControlCount(), 0);
    ASSERT_EQ(B->GetControlCount(), 1);
    EXPECT_EQ(C->GetParent(), B);
    C->SetParent(nullptr);
    EXPECT_EQ(B->GetControlCount(), 0);
    EXPECT_EQ(C->GetParent(), nullptr);
    EXPECT_THROW(B->GetControl(0), EListError);
}

TEST(ParentTest, DestroyingEitherSideUnlinksTheOther) {
    TComponent Owner(nullptr);
    auto* Box = new TBox(&Owner);
    auto* A = new TPainter(&Owner);
    auto* B = new TPainter(&Owner);
    A->SetParent(Box);
    B->SetParent(Box);
    delete A;
    ASSERT_EQ(Box->GetControlCount(), 1);
    EXPECT_EQ(Box->GetControl(0), B);
    // The container goes first; the control it held, owned elsewhere, stays
    // with no parent.
    delete Box;
    EXPECT_EQ(B->GetParent(), nullptr);
}

TEST(ParentTest, AControlTakesItsWindowStateFromItsNewParent) {
    TComponent Owner(nullptr);
    auto* Shown = new TBox(&Owner);
    auto* Hidden = new TBox(&Owner);
    Shown->Allocate(true);
    auto* C = new TPainter(&Owner);
    C->SetParent(Shown);
    EXPECT_TRUE(C->HandleAllocated());
    C->SetParent(Hidden);
    EXPECT_FALSE(C->HandleAllocated());
}

TEST(ParentTest, AContainerOffAFormHasNoWindowToGive) {
    TComponent Owner(nullptr);
    auto* Outer = new TBox(&Owner);
    auto* Inner = new TBox(&Owner);
    Inner->SetParent(Outer);
    EXPECT_EQ(Inner->AskedWindow(), nullptr);
    EXPECT_EQ(Inner->GetParentForm(), nullptr);
}

struct TAlignCase {
    const char* Name;
    std::vector<TAlign> Aligns;                 // in the order the controls are put on
    std::vector<std::vector<int32_t>> Expected; // left, top, width, height
};

// Every control starts 10 x 20 at (3, 4), on a 100 x 80 container.
const TAlignCase AlignCases[] = {
    {"top_then_bottom",
     {alTop, alBottom, alTop},
     {{0, 0, 100, 20}, {0, 60, 100, 20}, {0, 20, 100, 20}}},
    {"left_and_right_inside_top_and_bottom",
     {alLeft, alTop, alRight, alBottom},
     {{0, 20, 10, 40}, {0, 0, 100, 20}, {90, 20, 10, 40}, {0, 60, 100, 20}}},
    {"client_takes_what_is_left",
     {alClient, alLeft, alTop},
     {{10, 20, 90, 60}, {0, 20, 10, 60}, {0, 0, 100, 20}}},
    {"none_stays", {alNone, alClient}, {{3, 4, 10, 20}, {0, 0, 100, 80}}},
    {"more_than_fits_is_empty",
     {alTop, alTop, alTop, alTop, alTop, alClient},
     {{0, 0, 100, 20},
      {0, 20, 100, 20},
      {0, 40, 100, 20},
      {0, 60, 100, 20},
      {0, 80, 100, 20},
      {0, 100, 100, 0}}},
};

class AlignTest : public testing::TestWithParam<TAlignCase> {};

TEST_P(AlignTest, AlignedControlsShareTheClientArea) {
    const TAlignCase& Case = GetParam();
    TComponent Owner(nullptr);
    auto* Box = new TBox(&Owner);
    Box->SetBounds(0, 0, 100, 80);
    std::vector<TPainter*> Controls;
    for (TAlign A : Case.Aligns) {
        auto* C = new TPainter(&Owner);
        C->SetBounds(3, 4, 10, 20);
        C->SetAlign(A);
        C->SetParent(Box);
        Controls.push_back(C);
    }
    Box->AlignControls();
    for (std::size_t I = 0; I < Controls.size(); ++I) {
        const TPainter* C = Controls[I];
        EXPECT_EQ((std::vector<int32_t>{C->GetLeft(), C->GetTop(), C->GetWidth(), C->GetHeight()}),
                  Case.Expected[I])
            << "control " << I;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignTest, testing::ValuesIn(AlignCases),
                         [](const testing::TestParamInfo<TAlignCase>& Info) {
                             return std::string(Info.param.Name);
                         });

TEST(AlignTest, ResizingTheContainerRealignsAndHugeSizesSaturate) {
    TComponent Owner(nullptr);
    auto* Box = new TBox(&Owner);
    auto* Left = new TPainter(&Owner);
    Left->SetBounds(0, 0, INT32_MAX, 5);
    Left->SetAlign(alLeft);
    Left->SetParent(Box);
    auto* Client = new TPainter(&Owner);
    Client->SetAlign(alClient);
    Client->SetParent(Box);
    Box->SetBounds(0, 0, INT32_MAX, INT32_MAX);
    EXPECT_EQ(Left->GetHeight(), INT32_MAX);
    EXPECT_EQ(Client->GetLeft(), INT32_MAX);
    EXPECT_EQ(Client->GetWidth(), 0);
    Box->SetBounds(0, 0, 50, 40);
    EXPECT_EQ(Left->GetHeight(), 40);
    EXPECT_EQ(Client->GetLeft(), INT32_MAX); // left's width kept: the client is past the edge
    EXPECT_EQ(Client->GetWidth(), 0);
}

TEST(ControlAtPosTest, TheTopmostControlUnderThePointWins) {
    TComponent Owner(nullptr);
    auto* Box = new TBox(&Owner);
    Box->SetBounds(0, 0, 100, 100);
    auto* Below = new TPainter(&Owner);
    Below->SetBounds(10, 10, 50, 50);
    Below->SetParent(Box);
    auto* Above = new TPainter(&Owner);
    Above->SetBounds(40, 40, 20, 20);
    Above->SetParent(Box);
    struct {
        int32_t X, Y;
        TControl* Expected;
    } Points[] = {
        {10, 10, Below}, {9, 10, nullptr}, {59, 59, Above}, {60, 60, nullptr},
        {39, 39, Below}, {40, 40, Above},  {59, 10, Below}, {-1, -1, nullptr},
    };
    for (const auto& P : Points)
        EXPECT_EQ(Box->ControlAtPos(P.X, P.Y), P.Expected) << P.X << ", " << P.Y;
}

TEST(ControlAtPosTest, AControlReachingPastTheLargestCoordinateEndsThere) {
    TComponent Owner(nullptr);
    auto* Box = new TBox(&Owner);
    auto* Far = new TPainter(&Owner);
    Far->SetBounds(INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX);
    Far->SetParent(Box);
    EXPECT_EQ(Box->ControlAtPos(INT32_MAX, INT32_MAX), Far);
    EXPECT_EQ(Box->ControlAtPos(INT32_MAX - 6, INT32_MAX), nullptr);
    EXPECT_EQ(Box->ControlAtPos(INT32_MIN, INT32_MIN), nullptr);
}

TEST(PaintPassTest, ARepaintWithoutAWindowPaintsNothing) {
    TComponent Owner(nullptr);
    auto* C = new TPainter(&Owner);
    C->Repaint();
    EXPECT_EQ(C->Paints, 0);
}

TEST(PaintPassTest, RepaintsAskedForDuringAPassMergeIntoOneFollowUp) {
    TComponent Owner(nullptr);
    auto* C = new TPainter(&Owner);
    C->Allocate(true);
    int Asked = 0;
    C->Body = [&](TPainter& Self) {
        EXPECT_TRUE(Self.GetPainting());
        // Three requests in the first pass, three more in the follow-up:
        // one follow-up pass in all, and no recursion.
        if (Asked < 6) {
            for (int I = 0; I < 3; ++I, ++Asked)
                Self.Repaint();
        }
    };
    C->Repaint();
    EXPECT_EQ(C->Paints, 2);
    EXPECT_FALSE(C->GetPainting());
    C->Body = nullptr;
    C->Repaint();
    EXPECT_EQ(C->Paints, 3); // nothing asked for is left over
}

TEST(PaintPassTest, APassWhoseBodyDestroysTheControlTouchesNothingOfIt) {
    TComponent Owner(nullptr);
    auto* C = new TPainter(&Owner);
    C->Allocate(true);
    C->Body = [](TPainter& Self) {
        Self.Repaint(); // a follow-up asked for, then the control goes
        delete &Self;
    };
    C->Repaint(); // the sanitizers catch a touch of the freed control
    EXPECT_EQ(Owner.GetComponentCount(), 0);
}

TEST(PaintPassTest, AnErrorEndsThePassAndTheNextPaintRunsAgain) {
    TComponent Owner(nullptr);
    auto* C = new TPainter(&Owner);
    C->Allocate(true);
    C->Body = [](TPainter& Self) {
        Self.Repaint();
        throw Exception("paint failed");
    };
    EXPECT_THROW(C->Repaint(), Exception);
    EXPECT_FALSE(C->GetPainting());
    EXPECT_EQ(C->Paints, 1); // the follow-up asked for before the error is dropped
    C->Body = nullptr;
    C->Repaint();
    EXPECT_EQ(C->Paints, 2);
}

} // namespace
} // namespace mapgame
