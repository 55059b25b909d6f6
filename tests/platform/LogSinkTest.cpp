// The diagnostic log: SDL's own lines, the picture decoders' warnings and
// the error that ends a program all reach the sink a program sets, and
// none when it silences them.
#include "FaultSwitches.h"
#include "FormRig.h"

#include <MapGame.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace mapgame;

namespace {

// A 1 x 1 PNG whose text chunk has a wrong checksum: the decoder warns and
// decodes the picture all the same.
const uint8_t kWarnedPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4,
    0x89, 0x00, 0x00, 0x00, 0x0a, 0x74, 0x45, 0x58, 0x74, 0x43, 0x6f, 0x6d, 0x6d, 0x65, 0x6e, 0x74,
    0x00, 0x68, 0x69, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class TLogSinkTest : public testing::Test {
protected:
    void SetUp() override {
        ClearFaults();
        SetFault(TFault::MessageBox, true);
        SetLogSink([this](const std::string& Line) { Lines.push_back(Line); });
    }
    void TearDown() override {
        SetLogSink(StandardErrorSink);
        ClearFaults();
    }
    bool Logged(const std::string& Part) const {
        for (const std::string& L : Lines)
            if (L.find(Part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Lines;
};

TEST_F(TLogSinkTest, SdlsLogAndTheDecodersWarningsReachTheSink) {
    TApplication App;
    SDL_Log("a line of SDL's own %d", 7);
    EXPECT_TRUE(Logged("a line of SDL's own 7")) << "SDL's log";
    TPicture Picture;
    Picture.LoadFromMemory(kWarnedPng, sizeof kWarnedPng);
    EXPECT_EQ(Picture.GetWidth(), 1);
#if defined(__linux__)
    // Where the decoder is libpng, which writes its warnings itself.
    EXPECT_TRUE(Logged("CRC")) << "the decoder's warning";
#endif
    for (const std::string& L : Lines)
        EXPECT_EQ(L.find('\n'), std::string::npos) << "one line each: " << L;
}

TEST_F(TLogSinkTest, AnEmptySinkSilencesThem) {
    TApplication App;
    SetLogSink({});
    SDL_Log("not to be seen");
    TPicture Picture;
    Picture.LoadFromMemory(kWarnedPng, sizeof kWarnedPng);
    EXPECT_EQ(Picture.GetWidth(), 1);
    EXPECT_TRUE(Lines.empty());
}

struct TFailingForm : TForm {
    explicit TFailingForm(TComponent* Owner) : TForm(Owner) {
        throw Exception("Cannot read the level file \"x.map\"");
    }
};

TEST_F(TLogSinkTest, TheErrorThatEndsAProgramReachesTheSink) {
    std::vector<std::string> Shown;
    TApplication App;
    App.SetTitle("probe");
    App.OnException = [&Shown](const std::string& Caption, const std::string& Message) {
        Shown.push_back(Caption + ": " + Message);
    };
    EXPECT_EQ(RunProgram(App, [&App] { App.CreateForm<TFailingForm>(); }), 1);
    const std::string Line = "probe: Cannot read the level file \"x.map\"";
    EXPECT_EQ(Lines, std::vector<std::string>{Line});
    // And, as every error, to the program's own report (else the box).
    EXPECT_EQ(Shown, std::vector<std::string>{Line});
}

} // namespace
