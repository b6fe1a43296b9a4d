// The soak bot: plays rounds headless, as simply as a player could, and
// prints the process's memory use on the way.
//
//   gloamhollow --headless --bot-rounds N [--data-dir D] [--clock EPOCH]
//
// On the menu, the popups and the results screen it presses play (or
// retry); in a round it drags the first chain of three it finds; after each
// round it moves the clock on half an hour so the lives are back. It prints
// peak and current resident memory (VmHWM, VmRSS) at round 100 and at the
// last round, and exits 1 when a round does not end in time.
//
// Depends on the headless driver and the monkey's button and board helpers.
#pragma once

namespace app {

struct Options;

int runBot(const Options& o);

// Peak and current resident memory of this process in kB (0 when unknown).
struct MemoryUse {
    long peakKb = 0, residentKb = 0;
};
MemoryUse memoryUse();

}  // namespace app
