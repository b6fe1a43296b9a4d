// The whole program: command line, data directory, log, assets, services,
// the game, then the window or the headless script.
#pragma once

namespace app {

// The exit code: 0 done, 1 a failure at run time (no display, no assets,
// a file that cannot be written), 2 bad usage or a bad script line.
int runProgram(int argc, char** argv);

}  // namespace app
