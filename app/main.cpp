// gloamhollow: the desktop program (a window, or a headless script run).
#include "app/run.h"

int main(int argc, char** argv) { return app::runProgram(argc, argv); }
