// A paint pass allocates nothing: global operator new and delete are
// replaced by counting ones, and the allocations made while the map paints
// the main form's view (536 x 348, 40 x 40 cells) are counted.
#include "MainFormFixture.h"
#include <MapGame.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

using namespace mapgame;

// --- Counting allocation functions ------------------------------------------

namespace {
std::atomic<bool> Counting{false};
std::atomic<int64_t> Allocations{0};

void* Allocate(std::size_t Size, std::size_t Alignment = 0) {
    if (Counting.load(std::memory_order_relaxed))
        Allocations.fetch_add(1, std::memory_order_relaxed);
    if (Size == 0) Size = 1;
    void* P = nullptr;
    if (Alignment > alignof(std::max_align_t)) {
        // aligned_alloc wants a size that is a multiple of the alignment.
        P = std::aligned_alloc(Alignment, (Size + Alignment - 1) / Alignment * Alignment);
    } else {
        P = std::malloc(Size);
    }
    return P;
}
} // namespace

void* operator new(std::size_t Size) {
    if (void* P = Allocate(Size)) return P;
    throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
    if (void* P = Allocate(Size)) return P;
    throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
    return Allocate(Size);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
    return Allocate(Size);
}
void* operator new(std::size_t Size, std::align_val_t Alignment) {
    if (void* P = Allocate(Size, static_cast<std::size_t>(Alignment))) return P;
    throw std::bad_alloc();
}
void* operator new[](std::size_t Size, std::align_val_t Alignment) {
    if (void* P = Allocate(Size, static_cast<std::size_t>(Alignment))) return P;
    throw std::bad_alloc();
}
void* operator new(std::size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept {
    return Allocate(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment, const std::nothrow_t&) noexcept {
    return Allocate(Size, static_cast<std::size_t>(Alignment));
}
void operator delete(void* P) noexcept {
    std::free(P);
}
void operator delete[](void* P) noexcept {
    std::free(P);
}
void operator delete(void* P, std::size_t) noexcept {
    std::free(P);
}
void operator delete[](void* P, std::size_t) noexcept {
    std::free(P);
}
void operator delete(void* P, const std::nothrow_t&) noexcept {
    std::free(P);
}
void operator delete[](void* P, const std::nothrow_t&) noexcept {
    std::free(P);
}
void operator delete(void* P, std::align_val_t) noexcept {
    std::free(P);
}
void operator delete[](void* P, std::align_val_t) noexcept {
    std::free(P);
}
void operator delete(void* P, std::size_t, std::align_val_t) noexcept {
    std::free(P);
}
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept {
    std::free(P);
}

namespace {

// The allocations made while Action runs.
template <typename F> int64_t AllocationsDuring(F&& Action) {
    Allocations.store(0);
    Counting.store(true);
    Action();
    Counting.store(false);
    return Allocations.load();
}

TEST(AllocationCounter, CountsWhatIsAllocatedWhileCounting) {
    int64_t Count = AllocationsDuring([] {
        auto P = std::make_unique<int>(1);
        auto Q = std::make_unique<std::string>(100, 'x');
    });
    EXPECT_EQ(Count, 3); // the int, the string object and its characters
}

// --- The component as a model -----------------------------------------------

struct TModelCase {
    const char* Name;
    bool Wrapping;
    int32_t OffsetX, OffsetY;
    int32_t Cells; // reported by one pass
};

class ModelPaint : public testing::TestWithParam<TModelCase> {};

TEST_P(ModelPaint, AllocatesNothing) {
    const TModelCase& C = GetParam();
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, 536, 348);
    Map.SetMapWidth(40);
    Map.SetMapHeight(40);
    Map.SetRecicled(C.Wrapping);
    for (int32_t LY = 0; LY < 40; ++LY)
        for (int32_t LX = 0; LX < 40; ++LX)
            Map.SetItem(LX, LY, (LX + LY) % 4);
    Map.SetOffsetX(C.OffsetX);
    Map.SetOffsetY(C.OffsetY);
    int64_t Before = 0, Draws = 0, Sum = 0;
    Map.DrawItemBefore = [&Before](int32_t, int32_t, int32_t, int32_t, int32_t) { ++Before; };
    Map.DrawItem = [&Draws, &Sum](int32_t, int32_t, int32_t, int32_t, int32_t Item) {
        ++Draws;
        Sum += Item;
    };
    EXPECT_EQ(AllocationsDuring([&] { Map.Paint(); }), 0);
    EXPECT_EQ(Before, C.Cells);
    EXPECT_EQ(Draws, C.Cells);
}

INSTANTIATE_TEST_SUITE_P(MainFormView, ModelPaint,
                         testing::Values(TModelCase{"BoundedAtOrigin", false, 0, 0, 216},
                                         TModelCase{"BoundedAtLargestOffsets", false, 23, 29, 216},
                                         TModelCase{"Wrapping", true, 5, 7, 216}),
                         [](const testing::TestParamInfo<TModelCase>& Info) {
                             return std::string(Info.param.Name);
                         });

// --- The main form on SDL's dummy driver -------------------------------------

class MainFormPaint : public TMainFormTest {
protected:
    void SetUp() override {
        TMainFormTest::SetUp();
        Start();
        ASSERT_TRUE(Form->MapGame1->CanDraw());
    }
};

// The first pass after the drawing system's start, passes that each draw a
// frame other than the last (the view moves two columns, which repaints at
// once, then paints again), and a pass that repeats the last frame.
TEST_F(MainFormPaint, PassesAfterTheStartAllocateNothing) {
    TMapGame& Map = *Form->MapGame1;
    EXPECT_EQ(AllocationsDuring([&] { Map.Paint(); }), 0) << "the first pass";
    for (int32_t Step = 1; Step <= 3; ++Step)
        EXPECT_EQ(AllocationsDuring([&] {
                      Map.SetOffsetX(Step * 2);
                      Map.Paint();
                  }),
                  0)
            << "the passes at offset " << Step * 2;
    EXPECT_EQ(AllocationsDuring([&] { Map.Paint(); }), 0) << "a pass repeating the last frame";
    EXPECT_EQ(Map.GetOffsetX(), 6);
    EXPECT_TRUE(Reports.empty()) << Reports.front().Message;
}

} // namespace
