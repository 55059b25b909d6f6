// The program's entry: reads no arguments, shows the main form until it closes.
#include "Main.h"

#include <cstdio>

int main() {
    TApplication App;
    try {
        App.Initialize();
        App.CreateForm<TForm1>();
        App.Run();
    } catch (const std::exception& E) {
        // Only a failure to make the main window gets here: without it
        // nothing can go on, and no message box can be shown either.
        std::fprintf(stderr, "%s: %s\n", App.GetTitle().c_str(),
                     MessageForDisplay(E.what()).c_str());
        return 1;
    }
    return 0;
}
