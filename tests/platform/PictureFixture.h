// The picture tests' shared parts: a scratch folder, the program's picture
// files' bytes, pictures written as files, colours compared with the renderer's blending error, and
// the map form with pictures of the test's own added to its list.
#pragma once

#include "MapFormFixture.h"
#include "Pictures.h"

#include <mapgame/controls/DXDraws.h>
#include <mapgame/platform/DXImageList.h>

#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <unistd.h>

namespace mapgame {

inline constexpr int32_t kSurfaceW = 536, kSurfaceH = 348;

// A folder of files written by one test, removed after it.
class TScratchFolder {
public:
    TScratchFolder() {
        FDir = std::filesystem::temp_directory_path() /
               ("mapgame-pictures-text-" + std::to_string(::getpid()));
        std::filesystem::create_directories(FDir);
    }
    ~TScratchFolder() { std::filesystem::remove_all(FDir); }
    std::string Path(const std::string& Name) const { return (FDir / Name).string(); }
    std::string Write(const std::string& Name, const std::string& Bytes) const {
        std::ofstream(Path(Name), std::ios::binary) << Bytes;
        return Path(Name);
    }
    std::string Dir() const { return FDir.string(); }

private:
    std::filesystem::path FDir;
};

// An SDL surface holding Image (0xAARRGGBB), freed by the caller.
inline SDL_Surface* ToSurface(const TImage& Image) {
    SDL_Surface* S =
        SDL_CreateRGBSurfaceWithFormat(0, Image.Width, Image.Height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!S) return nullptr;
    for (int32_t Y = 0; Y < Image.Height; ++Y)
        for (int32_t X = 0; X < Image.Width; ++X)
            static_cast<uint32_t*>(S->pixels)[Y * (S->pitch / 4) + X] = Image.At(X, Y);
    return S;
}

// The image written as a PNG file: with its alpha, or (Opaque) as RGB.
inline std::string WritePng(const TScratchFolder& Folder, const std::string& Name,
                            const TImage& Image, bool Opaque = false) {
    SDL_Surface* S = ToSurface(Image);
    if (Opaque && S) {
        SDL_Surface* Rgb = SDL_ConvertSurfaceFormat(S, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(S);
        S = Rgb;
    }
    EXPECT_NE(S, nullptr) << SDL_GetError();
    const std::string Path = Folder.Path(Name);
    EXPECT_EQ(IMG_SavePNG(S, Path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(S);
    return Path;
}

inline uint32_t Channel(uint32_t P, int Shift) {
    return (P >> Shift) & 0xFF;
}

// True when A and B differ by at most Tolerance in every colour channel.
// SDL's software renderer blends with shifts for divisions: up to 3 off.
inline bool Near(uint32_t A, uint32_t B, uint32_t Tolerance) {
    for (int Shift : {0, 8, 16}) {
        const uint32_t X = Channel(A, Shift), Y = Channel(B, Shift);
        if ((X > Y ? X - Y : Y - X) > Tolerance) return false;
    }
    return true;
}

inline TImage MakeImage(int32_t W, int32_t H, std::initializer_list<uint32_t> Pixels) {
    TImage Image{W, H, Pixels};
    return Image;
}

// The bytes of picture file Index under assets/ (empty when unreadable).
inline std::string ReadAsset(int32_t Index) {
    std::ifstream In(std::string(MAPGAME_ASSET_DIR) + "/" + std::to_string(Index) + ".bmp",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// The map form with pictures of the test's own appended to its list, each
// started with the form.
class TPicturesTest : public TMapFormTest {
protected:
    // Appends a picture (made from Image's pixels) to the list; its index.
    int32_t AddPicture(const TImage& Image, bool Transparent = false, TColor Key = clBlack) {
        TPictureCollectionItem& Item = Images->Items().Add();
        Item.Picture.LoadFromPixels(Image.Width, Image.Height, Image.Pixels.data());
        Item.Transparent = Transparent;
        Item.TransparentColor = Key;
        return Images->Items().GetCount() - 1;
    }
    TPictureCollectionItem& Item(int32_t Index) { return Images->Items()[Index]; }
    TDirectDrawSurface& Surface() { return *Map->GetSurface(); }
    TScratchFolder Folder;
};

} // namespace mapgame
