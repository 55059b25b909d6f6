// A program's own global names beside the library's: everything of the
// library lives in namespace mapgame, so none of these collide.
#include <MapGame.h>

#include <string>

struct Exception {
    std::string Text;
};
std::string Format(const std::string& Text) {
    return "[" + Text + "]";
}
int Round(int V) {
    return V;
}
struct TRect {
    int X, Y, W, H;
};
struct TForm {
    const char* Title;
};
int Application = 42;
enum TMouseButton { mbLeft = 7 };

bool GlobalNamesStayApart() {
    Exception E{Format("mine")};
    TRect R{1, 2, 3, 4};
    TForm F{"mine"};
    mapgame::TRect Theirs{0, 0, 2, 3};
    return E.Text == "[mine]" && Round(3) == 3 && R.W == 3 && F.Title[0] == 'm' &&
           Application == 42 && mbLeft == 7 && mapgame::mbLeft == 0 && Theirs.Width() == 2 &&
           mapgame::Round(2.5) == 2 && mapgame::Application != nullptr;
}
