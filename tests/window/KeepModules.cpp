// Preloaded into the program under test: libraries, once loaded, stay
// loaded. The GL driver that SDL's X11 renderer opens is unloaded again
// before the leak check at exit, and what it keeps until exit would then be
// reported without a module name that the suppressions could match.
extern "C" int dlclose(void*) {
    return 0;
}
