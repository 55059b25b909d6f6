// A test's own folder of Tiled files: made empty before each test, removed
// with everything in it after.
#pragma once

#include <TiledFiles.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TTiledDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Pattern =
            (std::filesystem::temp_directory_path() / "mapgame-tiled-XXXXXX").string();
        ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
        Dir = Pattern;
    }
    void TearDown() override {
        std::error_code Ec;
        std::filesystem::remove_all(Dir, Ec);
    }
    // Writes Text into the file Name of the folder; gives its path.
    std::string Write(const std::string& Name, const std::string& Text) {
        std::string Path = (std::filesystem::path(Dir) / Name).string();
        tiledfiles::WriteFile(Path, Text);
        return Path;
    }
    std::string Dir;
};
