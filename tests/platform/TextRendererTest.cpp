// The text renderer's glyph cache on a device of the test's own: its bounds
// in bytes for glyphs and sheets, what it evicts, and that what it renders
// again is what it had.
#include "draw/Text.h"

#include "DrawDevice.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace mapgame;

namespace {

// UTF-8 of one code point.
std::string Utf8(char32_t C) {
    std::string S;
    if (C < 0x80) {
        S += static_cast<char>(C);
    } else if (C < 0x800) {
        S += static_cast<char>(0xC0 | (C >> 6));
        S += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        S += static_cast<char>(0xE0 | (C >> 12));
        S += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        S += static_cast<char>(0x80 | (C & 0x3F));
    }
    return S;
}

std::string Range(char32_t From, char32_t To) {
    std::string S;
    for (char32_t C = From; C <= To; ++C)
        S += Utf8(C);
    return S;
}

// Sheets that count their bytes while they live and keep what is put on
// them.
class TCountingSheets : public TGlyphSheets {
public:
    class TSheet : public TPictureSheet {
    public:
        TSheet(TCountingSheets& Owner, int Side) : FOwner(Owner), FSide(Side) {
            FOwner.Live += Bytes();
            FOwner.Sheets.insert(this);
        }
        ~TSheet() override {
            FOwner.Live -= Bytes();
            FOwner.Sheets.erase(this);
        }
        bool Usable() const override { return true; }
        std::size_t Bytes() const {
            return 4 * static_cast<std::size_t>(FSide) * static_cast<std::size_t>(FSide);
        }
        int Side() const { return FSide; }
        std::map<std::pair<int, int>, std::vector<uint32_t>> Put; // by place

    private:
        TCountingSheets& FOwner;
        int FSide;
    };

    std::unique_ptr<TPictureSheet> MakeGlyphSheet(int Side) override {
        auto Sheet = std::make_unique<TSheet>(*this, Side);
        Peak = std::max(Peak, Live);
        return Sheet;
    }
    bool PutGlyph(TPictureSheet& Sheet, const SDL_Rect& Where, const uint32_t* Pixels) override {
        auto& On = static_cast<TSheet&>(Sheet);
        if (Where.x < 0 || Where.y < 0 || Where.x + Where.w > On.Side() ||
            Where.y + Where.h > On.Side())
            return false;
        On.Put[{Where.x, Where.y}].assign(Pixels, Pixels + static_cast<std::size_t>(Where.w) *
                                                               static_cast<std::size_t>(Where.h));
        return true;
    }

    std::size_t Live = 0, Peak = 0;
    std::set<const TSheet*> Sheets;
};

// The pixels drawn for each glyph of a layout, in order.
std::vector<std::vector<uint32_t>> DrawnPixels(const std::vector<TPlacedGlyph>& Glyphs) {
    std::vector<std::vector<uint32_t>> All;
    for (const TPlacedGlyph& G : Glyphs) {
        const auto* Sheet = static_cast<const TCountingSheets::TSheet*>(G.Sheet);
        All.push_back(Sheet->Put.at({G.Src.x, G.Src.y}));
    }
    return All;
}

class TTextRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Reason;
        ASSERT_TRUE(Text.SetFont("", 400, Reason)) << Reason;
    }
    TCountingSheets Device;
    TTextRenderer Text;
};

TEST_F(TTextRendererTest, OneLongTextOfManyLargeGlyphsStaysWithinTheBounds) {
    // The glyphs of U+0020 to U+04FF at 400 pixels: about 1.2 GB of pixels
    // and sheets if all were kept (U+0020 to U+1FFF: 6.5 GB). A glyph of
    // this font at 400 pixels takes less than 2 MiB.
    constexpr std::size_t OneGlyph = std::size_t{2} << 20;
    const std::string Long = Range(0x20, 0x4FF);
    std::vector<TPlacedGlyph> Glyphs;
    int W = 0, H = 0;
    Text.Layout(Long, &Device, &Glyphs, W, H);
    EXPECT_GT(W, 0);
    EXPECT_LE(Text.GlyphBytes(), TTextRenderer::kGlyphCacheBytes + OneGlyph);
    EXPECT_LE(Device.Peak, TTextRenderer::kSheetBytes + OneGlyph);
    EXPECT_EQ(Device.Live, Text.SheetBytes());
    // The text's start is drawn, every glyph from a sheet that lives.
    ASSERT_GT(Glyphs.size(), 20u);
    for (const TPlacedGlyph& G : Glyphs)
        ASSERT_TRUE(Device.Sheets.count(static_cast<const TCountingSheets::TSheet*>(G.Sheet)));
    int Measured = 0, Ignored = 0;
    Text.Layout(Long, nullptr, nullptr, Measured, Ignored);
    EXPECT_EQ(Measured, W);
}

TEST_F(TTextRendererTest, GlyphsEvictedAndRenderedAgainAreTheSame) {
    const std::string Short = "Map, 17 x 11";
    std::vector<TPlacedGlyph> First, Again, Big;
    int W1 = 0, H1 = 0, W2 = 0, H2 = 0, W = 0, H = 0;
    Text.Layout(Short, &Device, &First, W1, H1);
    const auto FirstPixels = DrawnPixels(First);
    std::vector<int> FirstX;
    for (const TPlacedGlyph& G : First)
        FirstX.push_back(G.X);
    // Texts of other glyphs, enough to push the first ones out of the
    // cache and their sheets away.
    for (char32_t From = 0x100; From < 0x300; From += 0x100)
        Text.Layout(Range(From, From + 0xFF), &Device, &Big, W, H);
    EXPECT_LE(Device.Peak, TTextRenderer::kSheetBytes + (std::size_t{2} << 20));
    Text.Layout(Short, &Device, &Again, W2, H2);
    EXPECT_EQ(W2, W1);
    EXPECT_EQ(H2, H1);
    ASSERT_EQ(Again.size(), First.size());
    for (std::size_t I = 0; I < Again.size(); ++I)
        EXPECT_EQ(Again[I].X, FirstX[I]) << I;
    EXPECT_EQ(DrawnPixels(Again), FirstPixels);
}

TEST_F(TTextRendererTest, AWidthPastTheIntegerRangeSaturates) {
    // 2,200,000 glyphs of about 1000 pixels each at size 1000: more than
    // 2^31 pixels in all.
    std::string Reason;
    ASSERT_TRUE(Text.SetFont("", 1000, Reason)) << Reason;
    const std::string Long(2200000, 'W');
    int W = 0, H = 0;
    Text.Layout(Long, nullptr, nullptr, W, H);
    EXPECT_EQ(W, INT_MAX);
    EXPECT_GT(H, 0);
    // Drawn, only the glyphs that lie within the integer range come.
    std::vector<TPlacedGlyph> Glyphs;
    Text.Layout(Long, &Device, &Glyphs, W, H);
    EXPECT_EQ(W, INT_MAX);
    ASSERT_FALSE(Glyphs.empty());
    EXPECT_LT(Glyphs.size(), Long.size());
    for (std::size_t I = 1; I < Glyphs.size(); ++I)
        ASSERT_GT(Glyphs[I].X, Glyphs[I - 1].X) << I;
}

} // namespace
