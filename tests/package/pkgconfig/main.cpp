// A one-file program built with nothing but pkg-config's flags: a map as a
// model, and the drawing conveniences' error for a missing file.
#include <MapGame.h>

#include <cstdio>
#include <string>

using namespace mapgame;

int main() {
    TApplication App;
    App.Initialize();
    TMapGame Map(nullptr);
    Map.SetBounds(0, 0, 96, 96);
    Map.SetMapWidth(10);
    Map.SetMapHeight(10);
    Map.SetRecicled(true);
    Map.SetItem(-1, 0, 5);
    int32_t LX = -1, LY = -1;
    // 3 x 3 cells in view: the view starts a column and a row early.
    bool Painted = Map.PaintedCellAt(0, 40, LX, LY);
    TPicture Picture;
    std::string Error;
    try {
        Picture.LoadFromFile("/nonexistent/picture.bmp");
    } catch (const Exception& E) {
        Error = E.what();
    }
    bool Ok = Map.GetItem(9, 0) == 5 && Painted && LX == 9 && LY == 0 &&
              Error.find("/nonexistent/picture.bmp") != std::string::npos;
    std::printf("%s\n", Ok ? "pkg-config program ran" : "pkg-config program failed");
    return Ok ? 0 : 1;
}
