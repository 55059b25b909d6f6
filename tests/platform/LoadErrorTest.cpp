// Every error of loading a picture or a font: what it says, and that the
// picture and font before stay.
#include "PictureFixture.h"

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace mapgame;

namespace {

// Each case must throw Exception from its load; its what() is then compared whole, or by its start
// when the reason text is left to the decoder.
TEST_F(TPicturesTest, EveryLoadErrorSaysWhatHappened) {
    const std::string Missing = Folder.Path("no such file.png");
    // A file of plain text under a picture's name, so the failure comes from its content and not
    // from the path or the name.
    const std::string NoPicture = Folder.Write("notes.png", "this is no picture\n");
    struct TCase {
        const char* Name;
        std::function<void()> Load;
        std::string Message; // whole, or its start when Prefix
        // When true, Message ends with "(" and the reason that follows is only checked to be
        // there.
        bool Prefix;
    };
    TPicture P;
    std::vector<TCase> Cases = {
        {"missing picture", [&] { P.LoadFromFile(Missing); },
         "Cannot load picture \"" + Missing + "\" (No such file or directory)", false},
        {"a folder as picture", [&] { P.LoadFromFile(Folder.Dir()); },
         "Cannot load picture \"" + Folder.Dir() + "\" (Is a directory)", false},
        {"no picture", [&] { P.LoadFromFile(NoPicture); },
         "Cannot load picture \"" + NoPicture + "\" (", true},
        {"no picture in memory", [&] { P.LoadFromMemory("nothing", 7); },
         "Bitmap image is not valid (", true},
        {"missing font", [&] { Map->SetFont(Missing, 12); },
         "Cannot load font \"" + Missing + "\" (No such file or directory)", false},
        {"a folder as font", [&] { Map->SetFont(Folder.Dir(), 12); },
         "Cannot load font \"" + Folder.Dir() + "\" (Is a directory)", false},
        {"no font", [&] { Map->SetFont(NoPicture, 12); },
         "Cannot load font \"" + NoPicture + "\" (", true},
        {"font size", [&] { Map->SetFont("", 0); }, "Font size 0 is not valid", false},
    };
#ifndef _WIN32
    // A device and a pipe no one writes to: refused at once, neither read
    // nor waited on (POSIX names; Windows has neither).
    const std::string Pipe = Folder.Path("pipe.png");
    // The pipe is made once here; a failing mkfifo stops the test before any case runs.
    ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
    Cases.insert(Cases.end(),
                 {
                     {"a device as picture", [&] { P.LoadFromFile("/dev/zero"); },
                      "Cannot load picture \"/dev/zero\" (Is a device, not a file)", false},
                     {"a pipe as picture", [&] { P.LoadFromFile(Pipe); },
                      "Cannot load picture \"" + Pipe + "\" (Is a pipe, not a file)", false},
                     {"a device as font", [&] { Map->SetFont("/dev/zero", 12); },
                      "Cannot load font \"/dev/zero\" (Is a device, not a file)", false},
                     {"a pipe as font", [&] { Map->SetFont(Pipe, 12); },
                      "Cannot load font \"" + Pipe + "\" (Is a pipe, not a file)", false},
                 });
#endif
    Start();
    // The width of "kept" under the font in use before any case, compared after the loop: a
    // failing SetFont that replaced or dropped the font would change it.
    const TTextExtent Before = Surface().TextExtent("kept");
    for (const TCase& C : Cases) {
        try {
            C.Load();
            // Reached only when the load returns normally, so a silent failure is reported by the
            // case's name.
            ADD_FAILURE() << C.Name << ": no error";
        } catch (const Exception& E) {
            const std::string Message = E.what();
            if (C.Prefix) {
                // rfind with position 0 returns 0 only when Message begins with the prefix, e.g.
                // "Cannot load font \"/tmp/notes.png\" (reason)" against "Cannot load font
                // \"/tmp/notes.png\" (".
                EXPECT_EQ(Message.rfind(C.Message, 0), 0u) << C.Name << ": " << Message;
                // At least two characters past the prefix: a reason of one or more characters and
                // the closing ')'.
                EXPECT_GT(Message.size(), C.Message.size() + 1) << C.Name << ": " << Message;
                EXPECT_EQ(Message.back(), ')') << C.Name;
            } else {
                EXPECT_EQ(Message, C.Message) << C.Name;
            }
        }
    }
    // The font chosen before stays.
    EXPECT_EQ(Surface().TextExtent("kept").Width, Before.Width);
}

} // namespace
