// A program of its own whose main form's constructor raises, as one that
// cannot read its level file would: nothing ever shows but the error.
#include <MapGame.h>

using namespace mapgame;

namespace {

class TStartFailureForm : public TForm {
public:
    explicit TStartFailureForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("StartFailure");
        throw Exception("Cannot read the level file \"levels/first.map\"");
    }
};

} // namespace

int main(int ArgC, char** ArgV) {
    return RunApplication<TStartFailureForm>(ArgC, ArgV);
}
