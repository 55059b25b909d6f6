// The application's title on Windows: the rule on Windows paths (either
// separator, a drive, names in UTF-8), and the title taken from the running
// program's file.
#include <mapgame/platform/Forms.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace mapgame;

namespace {

TEST(TWindowsTitleTest, FileNameOfAWindowsPath) {
    struct TCase {
        const char* Path;
        const char* Title;
    } Cases[] = {
        {"C:\\Games\\MapGame.Test.exe", "Mapgame"},
        {"C:\\Program Files\\Tools.d\\ShowMap.exe", "Showmap"}, // dots in folders do not count
        {"D:/Games\\mixed/Slashes.EXE", "Slashes"},
        {"\\\\server\\share\\MAPGAME.EXE", "Mapgame"},
        {"C:mapgame.exe", "mapgame"},
        {"C:\\Spiele\\Gr\303\266\303\237e.Karte.exe", "Gr\303\266\303\237e"}, // UTF-8 kept
        {"C:\\Games\\", ""},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ApplicationTitleFromPath(C.Path), C.Title) << C.Path;
}

// Run under another name, the expected title is given in
// MAPGAME_EXPECTED_TITLE_HEX as its UTF-8 bytes in hexadecimal: the
// environment reaches a program in the ANSI code page.
std::string ExpectedTitle() {
    const char* Hex = std::getenv("MAPGAME_EXPECTED_TITLE_HEX");
    if (!Hex || !*Hex) return "windows_tests";
    std::string Title;
    for (std::size_t I = 0; Hex[I] && Hex[I + 1]; I += 2)
        Title += static_cast<char>(std::stoi(std::string(Hex + I, 2), nullptr, 16));
    return Title;
}

TEST(TWindowsTitleTest, TheApplicationTakesItsTitleFromItsExecutable) {
    TApplication App;
    EXPECT_EQ(App.GetTitle(), ExpectedTitle());
}

} // namespace
