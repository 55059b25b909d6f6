// The program's entry: reads no arguments, shows the main form until it closes.
#include "Main.h"

int main() {
    return mapgame::RunApplication<TForm1>();
}
