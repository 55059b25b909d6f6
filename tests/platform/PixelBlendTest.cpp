// The pixel blends, plain and tinted, against SDL's own blend of the same
// pixels, for every alpha, widths that leave each possible tail, and blocks
// inside larger surfaces; built once per form of the blend (eight, four and one pixel at
// a time).
#include "draw/PixelBlend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace mapgame;

namespace {

struct TSurface {
    SDL_Surface* S;
    TSurface(int W, int H)
        : S(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888)) {}
    ~TSurface() { SDL_FreeSurface(S); }
    uint32_t& At(int X, int Y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(S->pixels) + Y * S->pitch)[X];
    }
};

// Fills S with random pixels; source alphas cycle through 0, 255 and all
// the others, with runs of each so that whole groups are clear or solid.
void Scatter(TSurface& S, std::mt19937& Random, bool Source) {
    for (int Y = 0; Y < S.S->h; ++Y)
        for (int X = 0; X < S.S->w; ++X) {
            uint32_t P = Random();
            if (Source) {
                const uint32_t Kind = (X / 8 + Y) % 3;
                const uint32_t A = Kind == 0 ? 0 : Kind == 1 ? 255 : (X * 7 + Y * 13) % 256;
                P = (P & 0xFFFFFF) | (A << 24);
            }
            S.At(X, Y) = P;
        }
}

bool SdlBlendsThisWay() {
#if defined(__x86_64__) || defined(__i386__)
    return true; // SDL's x86 blend: the rule PixelBlend.h states
#else
    return false;
#endif
}

TEST(PixelBlendTest, MatchesSdlForEveryAlphaWidthAndPlace) {
    if (!SdlBlendsThisWay()) GTEST_SKIP() << "SDL blends with another rule here";
    std::mt19937 Random(7);
    struct TCase {
        int W, H, SrcX, SrcY, DstX, DstY;
    };
    // Every tail after groups of eight and four, odd places, a glyph-sized
    // and a tile-sized block.
    const TCase Cases[] = {{1, 1, 0, 0, 0, 0},    {2, 3, 1, 0, 3, 2},  {3, 2, 0, 1, 5, 0},
                           {4, 4, 2, 2, 1, 1},    {5, 1, 0, 0, 7, 3},  {6, 2, 3, 0, 0, 0},
                           {7, 13, 1, 1, 9, 4},   {8, 8, 0, 0, 0, 0},  {9, 3, 5, 2, 2, 6},
                           {15, 2, 0, 0, 1, 0},   {16, 5, 4, 3, 3, 3}, {17, 4, 1, 0, 0, 1},
                           {32, 32, 0, 0, 11, 7}, {33, 9, 2, 1, 4, 2}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.W << " x " << C.H);
        TSurface Src(C.SrcX + C.W + 3, C.SrcY + C.H + 2), Ours(C.DstX + C.W + 5, C.DstY + C.H + 3);
        TSurface Theirs(Ours.S->w, Ours.S->h);
        for (int Round = 0; Round < 4; ++Round) {
            Scatter(Src, Random, true);
            Scatter(Ours, Random, false);
            SDL_SetSurfaceBlendMode(Ours.S, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(Ours.S, nullptr, Theirs.S, nullptr); // a plain copy
            SDL_SetSurfaceBlendMode(Src.S, SDL_BLENDMODE_BLEND);
            SDL_Rect From{C.SrcX, C.SrcY, C.W, C.H}, To{C.DstX, C.DstY, C.W, C.H};
            ASSERT_EQ(SDL_BlitSurface(Src.S, &From, Theirs.S, &To), 0) << SDL_GetError();
            BlendOver(&Src.At(C.SrcX, C.SrcY), Src.S->pitch, &Ours.At(C.DstX, C.DstY),
                      Ours.S->pitch, C.W, C.H);
            for (int Y = 0; Y < Ours.S->h; ++Y)
                for (int X = 0; X < Ours.S->w; ++X)
                    ASSERT_EQ(Ours.At(X, Y), Theirs.At(X, Y)) << "at " << X << ", " << Y;
        }
    }
}

TEST(PixelBlendTest, EveryAlphaOverEveryChannelValue) {
    if (!SdlBlendsThisWay()) GTEST_SKIP() << "SDL blends with another rule here";
    // Row A of the source has alpha A; column V both pictures' channels V.
    TSurface Src(256, 256), Ours(256, 256), Theirs(256, 256);
    for (int A = 0; A < 256; ++A)
        for (int V = 0; V < 256; ++V) {
            const auto U = static_cast<uint32_t>(V);
            Src.At(V, A) = (static_cast<uint32_t>(A) << 24) | (U << 16) | ((255 - U) << 8) | U;
            Ours.At(V, A) = Theirs.At(V, A) = ((255 - U) << 24) | ((255 - U) << 16) | (U << 8) | 77;
        }
    SDL_SetSurfaceBlendMode(Src.S, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(SDL_BlitSurface(Src.S, nullptr, Theirs.S, nullptr), 0) << SDL_GetError();
    BlendOver(&Src.At(0, 0), Src.S->pitch, &Ours.At(0, 0), Ours.S->pitch, 256, 256);
    for (int A = 0; A < 256; ++A)
        for (int V = 0; V < 256; ++V)
            ASSERT_EQ(Ours.At(V, A), Theirs.At(V, A)) << "alpha " << A << ", value " << V;
}

TEST(PixelBlendTest, TintedMatchesSdlForEveryAlphaAndValue) {
    // Tints as 0x00BBGGRR; rows A of the source have alpha A, columns V
    // every channel value, over varied destinations; widths that leave each
    // tail.
    const uint32_t Tints[] = {0x00FFFF, 0x123456, 0xFF00FF, 0x808080, 0x000001, 0xFEFEFE, 0};
    const int Widths[] = {256, 255, 254, 253, 7, 1};
    for (uint32_t Tint : Tints)
        for (int W : Widths) {
            SCOPED_TRACE(testing::Message()
                         << "tint " << std::hex << Tint << std::dec << ", " << W << " wide");
            TSurface Src(256, 256), Ours(256, 256), Theirs(256, 256);
            for (int A = 0; A < 256; ++A)
                for (int V = 0; V < 256; ++V) {
                    const auto U = static_cast<uint32_t>(V), R = static_cast<uint32_t>(A);
                    Src.At(V, A) = (R << 24) | ((U * 7 + R) & 0xFF) << 16 | ((255 - U) << 8) | U;
                    Ours.At(V, A) = Theirs.At(V, A) =
                        ((U * 3 + R) & 0xFF) << 24 | ((255 - U) << 16) | ((U + R) & 0xFF) << 8 | 77;
                }
            SDL_SetSurfaceBlendMode(Src.S, SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceColorMod(Src.S, Tint & 0xFF, (Tint >> 8) & 0xFF, (Tint >> 16) & 0xFF);
            SDL_Rect Part{0, 0, W, 256};
            ASSERT_EQ(SDL_BlitSurface(Src.S, &Part, Theirs.S, nullptr), 0) << SDL_GetError();
            BlendTinted(&Src.At(0, 0), Src.S->pitch, &Ours.At(0, 0), Ours.S->pitch, W, 256, Tint);
            for (int A = 0; A < 256; ++A)
                for (int V = 0; V < 256; ++V)
                    ASSERT_EQ(Ours.At(V, A), Theirs.At(V, A)) << "alpha " << A << ", value " << V;
        }
}

TEST(PixelBlendTest, RuleAsStated) {
    struct TRow {
        uint32_t Src, Dst, Out;
    };
    const TRow Rows[] = {
        {0x00FFFFFF, 0xFF123456, 0xFF123456}, // clear: the destination as it was
        {0xFFABCDEF, 0x00123456, 0xFFABCDEF}, // solid: the source
        // Half: red (255 * 128 >> 8) = 127, blue (255 * 127 >> 8) = 126,
        // alpha 127 + 126.
        {0x80FF0000, 0xFF0000FF, 0xFD7F007E},
        {0x01FFFFFF, 0x00000000, 0x00000000}, // nearly clear over nothing
    };
    for (const TRow& R : Rows) {
        uint32_t Dst[5] = {R.Dst, R.Dst, R.Dst, R.Dst, R.Dst};
        const uint32_t Src[5] = {R.Src, R.Src, R.Src, R.Src, R.Src};
        BlendOver(Src, sizeof Src, Dst, sizeof Dst, 5, 1); // a group and a tail
        for (uint32_t P : Dst)
            EXPECT_EQ(P, R.Out) << std::hex << R.Src << " over " << R.Dst;
    }
}

TEST(PixelBlendTest, EmptyBlocksTouchNothing) {
    const uint32_t Src[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t Dst[4] = {1, 2, 3, 4};
    for (const auto& [W, H] :
         {std::pair{0, 1}, std::pair{4, 0}, std::pair{-3, 2}, std::pair{2, -1}})
        BlendOver(Src, 16, Dst, 16, W, H);
    EXPECT_EQ(Dst[0], 1u);
    EXPECT_EQ(Dst[3], 4u);
}

} // namespace
