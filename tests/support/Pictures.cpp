/*
 * Test helpers on plain 0xAARRGGBB images. The asset pictures are decoded once through SDL, and
 * surfaces and windows are read back into TImage. Images are built, flipped, pasted, compared and
 * checked against one colour. A failed read is added as a non-fatal test failure and leaves an
 * empty or zero-filled image, so the comparison that follows fails instead of the test aborting.
 */
#include "Pictures.h"

#include <mapgame/platform/Forms.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

namespace mapgame {

namespace {

TImage LoadPicture(int32_t Index) {
    std::string Path = std::string(MAPGAME_ASSET_DIR) + "/" + std::to_string(Index) + ".bmp";
    TImage Image;
    SDL_Surface* Bitmap = SDL_LoadBMP(Path.c_str());
    if (!Bitmap) {
        ADD_FAILURE() << "cannot decode " << Path << ": " << SDL_GetError();
        return Image;
    }
    // Converted to 32-bit ARGB so each pixel reads as one 0xAARRGGBB value, whatever the file's
    // bit depth.
    SDL_Surface* Argb = SDL_ConvertSurfaceFormat(Bitmap, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(Bitmap);
    if (!Argb) {
        ADD_FAILURE() << "cannot convert " << Path << ": " << SDL_GetError();
        return Image;
    }
    Image.Width = Argb->w;
    Image.Height = Argb->h;
    Image.Pixels.resize(static_cast<std::size_t>(Argb->w) * static_cast<std::size_t>(Argb->h));
    for (int Row = 0; Row < Argb->h; ++Row) {
        // Rows are stepped by pitch, which can be wider than four bytes per pixel.
        const auto* Line = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(Argb->pixels) + Row * Argb->pitch);
        // Alpha is forced opaque so the pictures compare equal to opaque colours such as kBlack.
        for (int Col = 0; Col < Argb->w; ++Col)
            Image.At(Col, Row) = Line[Col] | 0xFF000000u;
    }
    SDL_FreeSurface(Argb);
    return Image;
}

} // namespace

TImage SolidImage(int32_t Width, int32_t Height, uint32_t Color) {
    TImage Image;
    Image.Width = Width;
    Image.Height = Height;
    Image.Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), Color);
    return Image;
}

// With a 2 x 1 source a b, D alone gives a 1 x 2 column with a above b, H alone gives b a, and H
// with V turns the image half a turn.
TImage Oriented(const TImage& Source, bool H, bool V, bool D) {
    // The transposed copy gets swapped dimensions; its pixels are all overwritten just below.
    TImage T = D ? TImage{Source.Height, Source.Width, Source.Pixels} : Source;
    if (D)
        for (int32_t Y = 0; Y < T.Height; ++Y)
            for (int32_t X = 0; X < T.Width; ++X)
                T.At(X, Y) = Source.At(Y, X);
    TImage R = T;
    for (int32_t Y = 0; Y < T.Height; ++Y)
        for (int32_t X = 0; X < T.Width; ++X)
            R.At(X, Y) = T.At(H ? T.Width - 1 - X : X, V ? T.Height - 1 - Y : Y);
    return R;
}

void Paste(TImage& Dest, const TImage& Source, int32_t X, int32_t Y) {
    for (int32_t Row = 0; Row < Source.Height; ++Row)
        for (int32_t Col = 0; Col < Source.Width; ++Col) {
            int32_t DX = X + Col, DY = Y + Row;
            // Pixels falling outside Dest are skipped, so negative or overhanging positions are
            // allowed.
            if (DX >= 0 && DY >= 0 && DX < Dest.Width && DY < Dest.Height)
                Dest.At(DX, DY) = Source.At(Col, Row);
        }
}

TImage ReadBack(const TDirectDrawSurface& Surface) {
    TImage Image;
    Image.Width = Surface.GetWidth();
    Image.Height = Surface.GetHeight();
    if (!Surface.ReadPixels(Image.Pixels)) ADD_FAILURE() << "the surface cannot be read back";
    // Sized to Width x Height whatever ReadPixels left, so At stays in range even after a failed
    // read.
    Image.Pixels.resize(static_cast<std::size_t>(Image.Width) *
                        static_cast<std::size_t>(Image.Height));
    return Image;
}

const TImage& Picture(int32_t Index) {
    // Decoded once, on the first call; at throws std::out_of_range for an index outside 0 .. 5.
    static const std::array<TImage, 6> Pictures{LoadPicture(0), LoadPicture(1), LoadPicture(2),
                                                LoadPicture(3), LoadPicture(4), LoadPicture(5)};
    return Pictures.at(static_cast<std::size_t>(Index));
}

std::size_t DifferingPixels(const TImage& A, const TImage& B) {
    if (A.Width != B.Width || A.Height != B.Height)
        return std::max(A.Pixels.size(), B.Pixels.size());
    std::size_t Count = 0;
    for (std::size_t I = 0; I < A.Pixels.size(); ++I)
        Count += A.Pixels[I] != B.Pixels[I];
    return Count;
}

bool AllPixels(const TImage& Image, uint32_t Color) {
    for (uint32_t P : Image.Pixels)
        if (P != Color) return false;
    // An empty image gives false, so a failed read never passes as all one colour.
    return !Image.Pixels.empty();
}

TImage WindowPixels(const TForm& Form) {
    TImage Image;
    // The window is found by its SDL ID; alpha is kept as the conversion gives it, not forced
    // opaque.
    SDL_Surface* Screen = SDL_GetWindowSurface(SDL_GetWindowFromID(Form.GetWindowID()));
    EXPECT_NE(Screen, nullptr) << SDL_GetError();
    if (!Screen) return Image;
    SDL_Surface* Copy = SDL_ConvertSurfaceFormat(Screen, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_NE(Copy, nullptr) << SDL_GetError();
    if (!Copy) return Image;
    Image.Width = Copy->w;
    Image.Height = Copy->h;
    for (int32_t Y = 0; Y < Copy->h; ++Y) {
        const auto* Row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(Copy->pixels) +
                                              static_cast<std::ptrdiff_t>(Y) * Copy->pitch);
        Image.Pixels.insert(Image.Pixels.end(), Row, Row + Copy->w);
    }
    SDL_FreeSurface(Copy);
    return Image;
}

TImage WindowPixels(const TForm& Form, const TControl& Control) {
    TImage Image;
    SDL_Surface* Window = SDL_GetWindowSurface(static_cast<SDL_Window*>(Form.GetHandle()));
    if (!Window) {
        ADD_FAILURE() << "no window surface: " << SDL_GetError();
        return Image;
    }
    SDL_Surface* Argb = SDL_ConvertSurfaceFormat(Window, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!Argb) {
        ADD_FAILURE() << "window surface not converted: " << SDL_GetError();
        return Image;
    }
    // Pixels of the control lying outside the window stay 0.
    Image = SolidImage(Control.GetWidth(), Control.GetHeight(), 0);
    // Left and Top are used as window coordinates; pitch / 4 is the row stride in pixels.
    for (int32_t Y = 0; Y < Image.Height && Control.GetTop() + Y < Argb->h; ++Y)
        for (int32_t X = 0; X < Image.Width && Control.GetLeft() + X < Argb->w; ++X)
            Image.At(X, Y) = static_cast<const uint32_t*>(
                Argb->pixels)[static_cast<std::size_t>(Control.GetTop() + Y) * (Argb->pitch / 4) +
                              static_cast<std::size_t>(Control.GetLeft() + X)];
    SDL_FreeSurface(Argb);
    return Image;
}

std::string StatesText(const TDXInputStates& States) {
    std::string Text;
    for (int32_t S = 0; S < isStateCount; ++S)
        if (States.Contains(static_cast<TDXInputState>(S))) Text += std::to_string(S) + " ";
    return Text.empty() ? "none" : Text;
}

} // namespace mapgame
