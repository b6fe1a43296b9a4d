// The monkey: random play from launch, from a seed, with the game's
// invariants checked after every event. The soak bot and `--script --check`
// share its pieces.
//
//   gloamhollow --headless --monkey SEED --events N [--data-dir D] [--clock EPOCH] [--out DIR]
//
// Events: taps and drags biased toward the visible buttons and the board,
// held touches, back keys, background and foreground, clock jumps forward and
// back, waits of random length. The quit confirmation's Yes ends the game as
// it would on a phone; the monkey then launches it again on the same data
// directory (a fresh process would read the same file), so quitting and the
// record's way back from disk are part of the run.
//
// After every event: exactly one root screen and no screen twice; during
// play every board cell holds a tile after a touch end; coins and bricks
// never negative, lives never below zero (or below a negative count the save
// held at launch, which the menu's Play turns into 0); the idle menu shows
// the record's coins and lives; no paused game without a pause screen; no
// screens up unchanged for 5000 events (stuck); after every save the store
// holds exactly the record in memory, and the file on disk what was flushed
// last; a launch reads back the record the save held. A frame is drawn after
// every event and the state dump written every 10 s of game time, so the
// sanitizers see those walks too.
//
// A failure prints the seed and the event number and writes OUT/monkey-SEED/:
// replay.script (the events since the last launch), data/settings.dat (the
// save that launch read) and log.txt (the last log lines); replaying it with
// --check stops at the same event with the same message. A sanitizer report
// writes the same files before the process dies.
//
// The pieces, each in a file of its own: what it sees of the game
// (probes.h, also the soak bot's), the mirror of the store
// (record_mirror.h), the invariants (checker.h), the events (here) and the
// files a failure leaves (failure_files.h).
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "app/checker.h"
#include "app/probes.h"
#include "app/record_mirror.h"
#include "app/script.h"
#include "engine/engine.h"

namespace app {

struct Options;

// A run of the monkey; its exit code (0 no failure, 1 a failure).
int runMonkey(const Options& o, const std::string& dataDir);
// A script with the checks after every command (--check); 1 at the first
// failure, with the command's line.
int runCheckedScript(const std::vector<Command>& commands);

// The pieces a headless run sets up around the game: recording audio, a host
// that keeps nothing, the log in memory.
void setUpQuietServices();

}  // namespace app
