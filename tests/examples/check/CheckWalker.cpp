// The walker example run headless on a clock of the check's own: the keys
// walk it by the pixel at the same speed whatever the frame rate, the view
// follows it over the seam, and every frame is checked pixel by pixel.
#include "Check.h"

#include "window/InputAccess.h"

#include <set>

#define main WalkerMain
#include EXAMPLE_SOURCE
#undef main

using namespace mapgame;

namespace {

uint32_t Now = 1000;

int64_t Fold(int64_t V, int64_t N) {
    return (V % N + N) % N;
}

// The map under the view, the walker on top of it where the view puts it.
void ExpectFrame(TWalkerForm& Form, const char* What) {
    TMapGame& Map = *Form.Map;
    const int64_t PX = Map.GetScrollPixelX(), PY = Map.GetScrollPixelY();
    const int64_t SpanX = int64_t{TWalkerForm::MapWidth} * 32;
    const int64_t SpanY = int64_t{TWalkerForm::MapHeight} * 32;
    // The walker's place in the client area: where its map pixel lies from
    // the view's, round the seam if need be.
    const int64_t WX = Fold(Form.WalkerLeft() - PX, SpanX);
    const int64_t WY = Fold(Form.WalkerTop() - PY, SpanY);
    CHECK(WX == 320 - TWalkerForm::WalkerSize / 2 && WY == 240 - TWalkerForm::WalkerSize / 2,
          "%s: the walker is at %lld, %lld, not in the middle", What, static_cast<long long>(WX),
          static_cast<long long>(WY));
    // The line of text: inside its extent at the bottom-left corner, lighting
    // some pixels there and none outside.
    const TRect Text = Form.PlaceRect();
    CHECK(Text.Left == 8 && Text.Bottom == 480 - 8 && Text.Width() > 0 && Text.Height() > 0,
          "%s: the place's text is at %d, %d to %d, %d", What, Text.Left, Text.Top, Text.Right,
          Text.Bottom);
    const check::TImage Image = check::ReadBack(Map);
    auto MapPixel = [&](int32_t X, int32_t Y) {
        if (X >= WX && X < WX + TWalkerForm::WalkerSize && Y >= WY &&
            Y < WY + TWalkerForm::WalkerSize)
            return check::Pixel(TWalkerForm::WalkerColor);
        const int64_t LX = Fold(PX + X, SpanX) / 32, LY = Fold(PY + Y, SpanY) / 32;
        return check::Pixel(TWalkerForm::ColorOf(static_cast<int32_t>(LY * 1000 + LX)));
    };
    auto InText = [&](int32_t X, int32_t Y) {
        return X >= Text.Left && X < Text.Right && Y >= Text.Top && Y < Text.Bottom;
    };
    int Lit = 0;
    check::ExpectImage(Image, What, [&](int32_t X, int32_t Y) {
        if (!InText(X, Y)) return MapPixel(X, Y);
        if (Image.At(X, Y) != MapPixel(X, Y)) ++Lit;
        return Image.At(X, Y);
    });
    CHECK(Lit > 0, "%s: the place's text lights no pixel", What);
}

// Frames ticks, Step milliseconds apart on the check's clock.
void Walk(TApplication& App, TWalkerForm& Form, int Frames, uint32_t Step) {
    for (int I = 0; I < Frames; ++I) {
        Now += Step;
        check::RunFrames(App, *Form.Timer, 1);
    }
}

void ExpectView(TWalkerForm& Form, int64_t X, int64_t Y, const char* What) {
    const int64_t PX = Form.Map->GetScrollPixelX(), PY = Form.Map->GetScrollPixelY();
    CHECK(PX == X && PY == Y, "%s: the view is at %lld, %lld, not %lld, %lld", What,
          static_cast<long long>(PX), static_cast<long long>(PY), static_cast<long long>(X),
          static_cast<long long>(Y));
    ExpectFrame(Form, What);
}

} // namespace

int main() {
    check::Headless();
    TApplication App;
    check::ReportErrors(App);
    App.Initialize();
    auto* Form = App.CreateForm<TWalkerForm>();
    Form->Clock = [] { return Now; };
    Form->Timer->SetClock([] { return Now; });
    std::set<int32_t> Held;
    priv::TInputAccess::SetKeySource(*Form->Input,
                                     [&](int32_t Scancode) { return Held.count(Scancode) != 0; });
    Form->Input->SetFocusSource([] { return true; });
    Form->Show();

    // The walker starts in the middle of the map (1024, 768), the view
    // centred on it.
    Walk(App, *Form, 1, 20);
    const int64_t X0 = 1024 + 6 - 320, Y0 = 768 + 6 - 240;
    ExpectView(*Form, X0, Y0, "first frame");

    // Right for ten frames of 20 ms: 160 pixels a second make 3.2 pixels a
    // frame, 32 in all; the first frames move the view by 3, 3, 4 pixels.
    Held = {SDL_SCANCODE_RIGHT};
    Walk(App, *Form, 1, 20);
    ExpectView(*Form, X0 + 3, Y0, "one frame right");
    Walk(App, *Form, 1, 20);
    ExpectView(*Form, X0 + 6, Y0, "two frames right");
    Walk(App, *Form, 8, 20);
    ExpectView(*Form, X0 + 32, Y0, "ten frames right");

    // The same time down in frames of another length: the same distance.
    Held = {SDL_SCANCODE_DOWN};
    Walk(App, *Form, 4, 50);
    ExpectView(*Form, X0 + 32, Y0 + 32, "four frames down");
    Held = {SDL_SCANCODE_UP};
    Walk(App, *Form, 20, 10);
    ExpectView(*Form, X0 + 32, Y0, "twenty frames up");
    // Both keys of an axis held: no walking.
    Held = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN};
    Walk(App, *Form, 3, 30);
    ExpectView(*Form, X0 + 32, Y0, "up and down");

    // A long pause walks a quarter of a second's way only: 40 pixels.
    Held = {SDL_SCANCODE_LEFT};
    Walk(App, *Form, 1, 5000);
    ExpectView(*Form, X0 - 8, Y0, "a long pause left");
    // On to the left over the seam: 27 more quarters, 1080 pixels.
    Walk(App, *Form, 27, 250);
    ExpectView(*Form, Fold(X0 - 8 - 1080, 2048), Y0, "left over the seam");
    CHECK(Form->WalkerLeft() == 2048 - 64, "the walker is at %lld",
          static_cast<long long>(Form->WalkerLeft()));
    // Up over the top seam, and diagonally back.
    Held = {SDL_SCANCODE_UP};
    Walk(App, *Form, 20, 250);
    ExpectView(*Form, Fold(X0 - 1088, 2048), Fold(Y0 - 800, 1536), "up over the seam");
    Held = {SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN};
    Walk(App, *Form, 7, 17);
    ExpectView(*Form, Fold(X0 - 1088 + 19, 2048), Fold(Y0 - 800 + 19, 1536), "diagonally");
    Held.clear();
    Walk(App, *Form, 2, 20);
    ExpectView(*Form, Fold(X0 - 1088 + 19, 2048), Fold(Y0 - 800 + 19, 1536), "standing");

    delete Form;
    return check::Result("walker");
}
