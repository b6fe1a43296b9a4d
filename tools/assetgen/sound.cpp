// Synthesised sounds: short effects and three seamless music loops, written as
// 16-bit mono WAV.
#include "tools/assetgen/sound.h"
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace assetgen {
namespace {

// The rate the game's mixer opens at.
constexpr int kRate = engine::kPackRate;
constexpr double kTau = 6.283185307179586;

// The mixing track that every sound is built in. The generators add into it, so layers simply sum
// and may go well past 1; synthesise scales the result at the end. Amplitudes in the recipes
// therefore only matter relative to each other within one sound.
struct Buffer {
    std::vector<double> s;
    bool loop = false;  // notes running past the end wrap to the start
    explicit Buffer(double seconds, bool looping = false) : s(size_t(seconds * kRate), 0.0), loop(looping) {}
    // Mixes v into sample i. Without looping, anything past the end is dropped, so an effect's
    // buffer must outlast its layers or they are cut off. With looping the index wraps round, so a
    // note's tail sounds under the start of the next pass and the seam is not heard.
    void add(long i, double v) {
        if (i < 0) return;
        if (size_t(i) >= s.size()) {
            if (!loop) return;
            i %= long(s.size());
        }
        s[size_t(i)] += v;
    }
};

// Equal temperament with note 69 at 440 Hz; 12 steps double the pitch, so 81 gives 880. Notes
// elsewhere are in these numbers.
double midiHz(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// A 32-bit xorshift generator giving values from -1 to 1. Its state must not be zero, because
// shifts and xors would then keep it there for good.
struct Noise {
    uint32_t x = 2463534242u;
    double next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return (x / 4294967295.0) * 2 - 1;
    }
};

// Bell has overtones at uneven ratios that fade quickly, Pluck has whole-number overtones that
// fade, Organ and Soft hold theirs at a fixed share, and Saw sums six harmonics at 1/k strength.
enum class Wave { Sine, Bell, Pluck, Organ, Soft, Saw };

// One note: exponential decay after a short attack; timbre by wave.
void tone(Buffer& b, double t0, double dur, double hz, double amp, Wave w, double decay = 6, double attack = 0.004) {
    // Start and length become whole samples. The start may lie near the end of the buffer, since
    // add decides what happens to the overrun.
    long i0 = long(t0 * kRate), n = long(dur * kRate);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // A linear rise over the attack multiplied by the decay, which runs from the note's start.
        // With decay 6 the level is down to about 5% after half a second.
        double env = std::min(1.0, t / attack) * std::exp(-decay * t);
        double tail = std::min(1.0, double(n - i) / (0.01 * kRate));  // no click at the cut
        // Computing the phase straight from t works because the pitch is constant; sweep can't do
        // this.
        double p = kTau * hz * t, v = 0;
        switch (w) {
        case Wave::Sine: v = std::sin(p); break;
        case Wave::Bell:
            // These extra decays come on top of env, so the overtones die before the fundamental
            // and the note starts bright and ends plain.
            v = std::sin(p) + 0.45 * std::sin(2.76 * p) * std::exp(-3 * t) + 0.25 * std::sin(5.4 * p) * std::exp(-6 * t);
            break;
        case Wave::Pluck: v = std::sin(p) + 0.5 * std::sin(2 * p) * std::exp(-8 * t) + 0.3 * std::sin(3 * p) * std::exp(-12 * t); break;
        case Wave::Organ: v = std::sin(p) + 0.5 * std::sin(2 * p) + 0.25 * std::sin(4 * p); break;
        case Wave::Soft: v = std::sin(p) + 0.2 * std::sin(3 * p); break;
        case Wave::Saw:
            for (int k = 1; k <= 6; ++k) v += std::sin(k * p) / k;
            break;
        }
        b.add(i0 + i, amp * env * tail * v);
    }
}

// Frequency sweep from hz0 to hz1 (exponential), decaying.
void sweep(Buffer& b, double t0, double dur, double hz0, double hz1, double amp, double decay, bool square = false) {
    long i0 = long(t0 * kRate), n = long(dur * kRate);
    double ph = 0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate, k = t / dur;
        // Equal times cover equal musical intervals: from 400 to 1600 Hz the halfway point is 800,
        // not 1000. Both ends must be above zero.
        double hz = hz0 * std::pow(hz1 / hz0, k);
        // Adds up the phase sample by sample. With a moving pitch, sin(kTau * hz * t) would apply
        // the current pitch to all the time gone by and miss the intended frequency.
        ph += kTau * hz / kRate;
        double v = std::sin(ph);
        // Flattens the peaks of the sine towards a square wave with rounded corners, which adds a
        // buzzing edge.
        if (square) v = std::tanh(3 * v);
        double env = std::min(1.0, t / 0.003) * std::exp(-decay * t) * std::min(1.0, double(n - i) / (0.01 * kRate));
        b.add(i0 + i, amp * env * v);
    }
}

// Filtered noise; cutoff (0..1 of one-pole coefficient) may move from c0 to c1.
void noise(Buffer& b, double t0, double dur, double amp, double decay, double c0, double c1, uint32_t seed = 1) {
    Noise nz;
    // A different seed starts the generator elsewhere, so layered bursts don't repeat the same
    // waveform and merely get louder.
    nz.x += seed * 7919;
    long i0 = long(t0 * kRate), n = long(dur * kRate);
    double lp = 0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate, k = t / dur;
        double c = c0 + (c1 - c0) * k;
        // One-pole low-pass: the output moves a fraction c of the way to each new sample. Near 1
        // the noise stays bright; small values make it dull and also quieter. A falling c, as in
        // blast, darkens the burst, and a rising one, as in lane, opens it up.
        lp += c * (nz.next() - lp);
        double env = std::min(1.0, t / 0.002) * std::exp(-decay * t) * std::min(1.0, double(n - i) / (0.01 * kRate));
        b.add(i0 + i, amp * env * lp);
    }
}

// Minor-pentatonic steps over D for the ten combo notes.
double noteMidi(int n) {
    static const int steps[] = {0, 3, 5, 7, 10, 12, 15, 17, 19, 22};
    // The clamp keeps out-of-range numbers inside the table. n = 7 reads the step 15 and gives 77;
    // 0 gives 62, like 1, and 25 gives 84, like 10.
    return 62 + steps[std::clamp(n, 1, 10) - 1];
}

using Synth = std::function<Buffer(const Entry&)>;

Buffer click(const Entry&) {
    Buffer b(0.09);
    tone(b, 0, 0.08, 1400, 0.45, Wave::Pluck, 45);
    noise(b, 0, 0.02, 0.25, 120, 0.6, 0.3);
    return b;
}

Buffer blast(const Entry&) {
    Buffer b(0.4);
    noise(b, 0, 0.35, 0.7, 11, 0.5, 0.05, 3);
    sweep(b, 0, 0.25, 700, 180, 0.45, 12);
    tone(b, 0.02, 0.2, 1320, 0.15, Wave::Bell, 18);
    return b;
}

Buffer bomber(const Entry&) {
    Buffer b(0.9);
    sweep(b, 0, 0.8, 140, 38, 0.8, 4.5);
    noise(b, 0, 0.8, 0.8, 5, 0.25, 0.02, 5);
    // A second, very short and brighter burst puts a sharp crack on the front of the low boom.
    noise(b, 0, 0.05, 0.5, 40, 0.9, 0.6, 6);
    return b;
}

Buffer lane(const Entry&) {
    Buffer b(0.65);
    noise(b, 0, 0.6, 0.5, 4, 0.05, 0.6, 8);
    sweep(b, 0, 0.55, 300, 1500, 0.35, 4, true);
    return b;
}

Buffer star(const Entry&) {
    Buffer b(0.9);
    const double ms[] = {74, 78, 81, 86, 90};
    // Five overlapping bells rise 70 ms apart. The last starts at 0.28 s and ends at 0.78 s,
    // inside the 0.9 s buffer.
    for (int i = 0; i < 5; ++i) tone(b, i * 0.07, 0.5, midiHz(ms[i]), 0.28, Wave::Bell, 7);
    noise(b, 0, 0.5, 0.12, 6, 0.8, 0.9, 9);
    return b;
}

Buffer same(const Entry&) {
    Buffer b(0.7);
    sweep(b, 0, 0.6, 1600, 200, 0.4, 3);
    // Falls three semitones a step, from 88 to 73, following the downward sweep.
    for (int i = 0; i < 6; ++i) tone(b, 0.05 + i * 0.07, 0.2, midiHz(88 - i * 3), 0.12, Wave::Bell, 14);
    return b;
}

Buffer splash(const Entry&) {
    Buffer b(0.55);
    sweep(b, 0, 0.18, 250, 900, 0.5, 10);
    noise(b, 0.03, 0.45, 0.45, 7, 0.35, 0.12, 11);
    // Four short chirps, each starting higher than the one before: 600 to 1400 Hz, then 800 to
    // 1700, and so on.
    for (int i = 0; i < 4; ++i) sweep(b, 0.12 + i * 0.07, 0.08, 600 + 200 * i, 1400 + 300 * i, 0.15, 20);
    return b;
}

Buffer super(const Entry&) {
    Buffer b(0.8);
    const double ms[] = {62, 65, 69, 74};
    for (int i = 0; i < 4; ++i) tone(b, i * 0.06, 0.6, midiHz(ms[i] + 12), 0.22, Wave::Bell, 5);
    sweep(b, 0, 0.5, 400, 1600, 0.12, 3);
    return b;
}

Buffer highScore(const Entry&) {
    Buffer b(1.6);
    const double ms[] = {62, 66, 69, 74, 78, 81};
    for (int i = 0; i < 6; ++i) tone(b, i * 0.11, 0.9, midiHz(ms[i]), 0.22, Wave::Pluck, 3);
    // Both closing notes start at 0.66 s, exactly one 0.11 s step after the sixth note, so they
    // land as the next beat of the run.
    tone(b, 0.66, 0.9, midiHz(86), 0.25, Wave::Bell, 2.5);
    tone(b, 0.66, 0.9, midiHz(74), 0.18, Wave::Organ, 2.5, 0.02);
    return b;
}

Buffer chime(const Entry&) {
    Buffer b(0.9);
    tone(b, 0, 0.8, midiHz(81), 0.3, Wave::Bell, 4);
    tone(b, 0.12, 0.7, midiHz(86), 0.3, Wave::Bell, 4);
    sweep(b, 0, 0.3, 800, 2400, 0.08, 6);
    return b;
}

Buffer note(const Entry& e) {
    Buffer b(0.45);
    // The entry's n picks the pitch, 1 if it is not given, and it is raised an octave: n = 1 plays
    // note 74.
    double hz = midiHz(noteMidi(int(e.num("n", 1))) + 12);
    tone(b, 0, 0.44, hz, 0.4, Wave::Bell, 6);
    tone(b, 0, 0.3, hz * 2, 0.08, Wave::Sine, 10);
    return b;
}

Buffer bell(const Entry&) {
    Buffer b(1.45);
    for (int i = 0; i < 3; ++i) tone(b, i * 0.18, 1.0, midiHz(79 + (i == 1 ? 4 : 0)), 0.3, Wave::Bell, 3);
    return b;
}

Buffer tick(const Entry&) {
    Buffer b(0.12);
    tone(b, 0, 0.1, 980, 0.5, Wave::Sine, 55);
    noise(b, 0, 0.02, 0.3, 150, 0.7, 0.5, 13);
    return b;
}

Buffer sting(const Entry&) {
    Buffer b(0.5);
    tone(b, 0, 0.45, midiHz(62), 0.18, Wave::Organ, 6, 0.01);
    // Six semitones above the note before it, a tritone, which gives the sting its tension.
    tone(b, 0, 0.45, midiHz(68), 0.15, Wave::Organ, 6, 0.01);
    sweep(b, 0, 0.4, 500, 1800, 0.18, 5, true);
    return b;
}

Buffer heart(const Entry&) {
    Buffer b(0.7);
    sweep(b, 0, 0.16, 110, 50, 0.8, 14);
    // The second thump is lower and softer than the first, which makes the pair read as a
    // heartbeat.
    sweep(b, 0.22, 0.16, 100, 45, 0.6, 14);
    tone(b, 0.4, 0.3, midiHz(86), 0.15, Wave::Bell, 8);
    return b;
}

// ---- Music ----

struct Song {
    double bpm;
    int beats;
};

double beatsToSec(const Song& s, double beats) { return beats * 60.0 / s.bpm; }

void drumKick(Buffer& b, double t) { sweep(b, t, 0.22, 120, 45, 0.5, 16); }
// The seed comes from the hit's time, so repeated hats differ slightly while each run still
// produces identical output.
void drumHat(Buffer& b, double t, double amp) { noise(b, t, 0.05, amp, 70, 0.95, 0.95, uint32_t(t * 1000) + 1); }
void drumSnare(Buffer& b, double t) {
    noise(b, t, 0.18, 0.3, 20, 0.5, 0.4, uint32_t(t * 977) + 3);
    tone(b, t, 0.1, 190, 0.15, Wave::Sine, 30);
}

// A melody note with its start and length in beats, so that changing the tempo moves and stretches
// the tune with everything else.
struct N { double beat, len, midi; };

// Menu: a slow spooky waltz in D minor (3/4, 8 bars).
Buffer musicMenu(const Entry&) {
    Song s{120, 24};
    // The buffer is exactly the song's beats long, here 12 s, so it repeats in time. Changing the
    // beat count means changing the bar loop and the tables as well.
    Buffer b(beatsToSec(s, s.beats), true);
    const int roots[8] = {50, 50, 46, 45, 50, 43, 45, 45};
    // Semitones from each root to its third: 3 makes the bar's chord minor, 4 major. The entries
    // pair up with roots by bar.
    const int thirds[8] = {3, 3, 4, 4, 3, 3, 4, 4};
    for (int bar = 0; bar < 8; ++bar) {
        double t = beatsToSec(s, bar * 3);
        tone(b, t, 1.2, midiHz(roots[bar] - 12), 0.32, Wave::Soft, 2.5);
        // Bass on the first beat, chords on the other two: the waltz pattern. Bar 0 plays 62, 65
        // and 69.
        for (int k = 1; k <= 2; ++k) {
            double tk = beatsToSec(s, bar * 3 + k);
            for (int iv : {0, thirds[bar], 7}) tone(b, tk, 0.4, midiHz(roots[bar] + 12 + iv), 0.07, Wave::Pluck, 7);
        }
    }
    const N mel[] = {{0, 2, 69}, {2, 1, 65}, {3, 2, 74}, {5, 1, 69}, {6, 1, 74}, {7, 1, 77}, {8, 1, 74},
                     {9, 3, 73}, {12, 1, 69}, {13, 1, 74}, {14, 1, 77}, {15, 2, 79}, {17, 1, 77},
                     {18, 1, 76}, {19, 1, 73}, {20, 1, 69}, {21, 2, 73}, {23, 1, 76}};
    // The extra 0.6 s lets each bell ring over the next. The last note starts at 11.5 s and ends
    // at 12.6 s, so its final 0.6 s wraps to the start of the loop.
    for (const N& n : mel) tone(b, beatsToSec(s, n.beat), beatsToSec(s, n.len) + 0.6, midiHz(n.midi + 12), 0.2, Wave::Bell, 3);
    return b;
}

// Round: a driving 4/4 at 150 bpm (8 bars) with bass, arpeggio, drums.
Buffer musicRound(const Entry&) {
    Song s{150, 32};
    Buffer b(beatsToSec(s, s.beats), true);
    const int roots[8] = {50, 50, 46, 48, 50, 50, 43, 45};
    const int thirds[8] = {3, 3, 4, 4, 3, 3, 3, 4};
    for (int bar = 0; bar < 8; ++bar) {
        for (int e8 = 0; e8 < 8; ++e8) {
            double t = beatsToSec(s, bar * 4 + e8 * 0.5);
            // The bass jumps up an octave on every second eighth, alternating 38 and 50 in bar 0.
            // An eighth lasts 0.2 s at this tempo, so the notes meet without overlapping.
            tone(b, t, 0.2, midiHz(roots[bar] - 12 + (e8 % 2 ? 12 : 0)), 0.26, Wave::Saw, 10, 0.003);
            drumHat(b, t, e8 % 2 ? 0.06 : 0.1);
        }
        for (int k = 0; k < 16; ++k) {
            static const int arp[4] = {0, 1, 2, 1};
            // Turns the up-and-down pattern into root, third, fifth, third, using this bar's
            // third. Bar 0 repeats 74, 77, 81, 77.
            int iv = arp[k % 4] == 0 ? 0 : arp[k % 4] == 1 ? thirds[bar] : 7;
            tone(b, beatsToSec(s, bar * 4 + k * 0.25), 0.15, midiHz(roots[bar] + 24 + iv), 0.06, Wave::Pluck, 14);
        }
        for (int k = 0; k < 4; ++k) {
            double t = beatsToSec(s, bar * 4 + k);
            if (k % 2 == 0) drumKick(b, t);
            else drumSnare(b, t);
        }
    }
    const N mel[] = {{0, 1.5, 74}, {1.5, 0.5, 72}, {2, 1, 74}, {3, 1, 77}, {4, 2, 76}, {6, 2, 69},
                     {8, 1.5, 74}, {9.5, 0.5, 77}, {10, 1, 79}, {11, 1, 77}, {12, 2, 76}, {14, 2, 72},
                     {16, 1.5, 74}, {17.5, 0.5, 72}, {18, 1, 74}, {19, 1, 77}, {20, 2, 81}, {22, 2, 79},
                     {24, 1, 79}, {25, 1, 77}, {26, 1, 74}, {27, 1, 70}, {28, 2, 73}, {30, 2, 76}};
    for (const N& n : mel) tone(b, beatsToSec(s, n.beat), beatsToSec(s, n.len), midiHz(n.midi), 0.14, Wave::Organ, 2, 0.01);
    return b;
}

// Results: slow pads and bells (4/4 at 88 bpm, 4 bars).
Buffer musicResults(const Entry&) {
    Song s{88, 16};
    Buffer b(beatsToSec(s, s.beats), true);
    const int roots[4] = {50, 46, 53, 45};
    const int thirds[4] = {3, 4, 4, 4};
    for (int bar = 0; bar < 4; ++bar) {
        // Each chord lasts 0.4 s beyond its bar while the next one takes 0.35 s to swell, so the
        // pads blend with no gap. The last bar blends into the first the same way through the
        // wrap.
        double t = beatsToSec(s, bar * 4), len = beatsToSec(s, 4) + 0.4;
        for (int iv : {0, thirds[bar], 7, 12}) tone(b, t, len, midiHz(roots[bar] + iv), 0.08, Wave::Soft, 0.6, 0.35);
        tone(b, t, len, midiHz(roots[bar] - 12), 0.22, Wave::Soft, 0.8, 0.05);
    }
    const N mel[] = {{0, 1, 81}, {1, 1, 77}, {2, 2, 74}, {4, 1, 77}, {5, 1, 74}, {6, 2, 70},
                     {8, 1, 72}, {9, 1, 77}, {10, 2, 81}, {12, 1, 79}, {13, 1, 76}, {14, 2, 73}};
    for (const N& n : mel) tone(b, beatsToSec(s, n.beat), beatsToSec(s, n.len) + 0.8, midiHz(n.midi), 0.16, Wave::Bell, 2.2);
    return b;
}

// Maps the recipe name in a manifest entry to its generator; the table is built on first use. The
// "music_" prefix also matters, because synthesise chooses the level by it.
const std::map<std::string, Synth>& synths() {
    static const std::map<std::string, Synth> m = {
        {"click", click},   {"blast", blast},     {"bomber", bomber},         {"lane", lane},
        {"star", star},     {"same", same},       {"splash", splash},         {"super", super},
        {"highscore", highScore}, {"chime", chime}, {"note", note},           {"bell", bell},
        {"tick", tick},     {"sting", sting},     {"heart", heart},           {"music_menu", musicMenu},
        {"music_round", musicRound}, {"music_results", musicResults},
    };
    return m;
}

// Writes the low byte first, as WAV requires, whatever the host's byte order: 0x1234 goes out as
// 34 12.
void put16(FILE* f, uint16_t v) { fputc(v & 255, f); fputc(v >> 8, f); }
void put32(FILE* f, uint32_t v) { put16(f, v & 0xffff); put16(f, v >> 16); }

}  // namespace

bool hasSound(const std::string& recipe) { return synths().count(recipe) > 0; }

// Runs the entry's generator and turns the result into 16-bit samples. An unknown recipe makes
// at() throw, so check with hasSound first.
std::vector<int16_t> synthesise(const Entry& e) {
    Buffer b = synths().at(e.recipe)(e);
    // Starting just above zero keeps the division below defined when the buffer is silent.
    double peak = 1e-9;
    for (double v : b.s) peak = std::max(peak, std::fabs(v));
    // Effects peak near full scale; the music sits lower so effects ride over it.
    double level = e.recipe.rfind("music_", 0) == 0 ? 0.6 : 0.85;
    // Scales the loudest sample to the chosen level, then applies the entry's own gain. An effect
    // peaking at 2.0 is multiplied by 0.425.
    double gain = level / peak * e.num("gain", 1.0);
    std::vector<int16_t> out(b.s.size());
    for (size_t i = 0; i < b.s.size(); ++i) {
        // Needed because an entry's gain can push peaks past full scale: above about 1.18 for
        // effects. Unclamped values would not fit in 16 bits.
        double v = std::clamp(b.s[i] * gain, -1.0, 1.0);
        out[i] = int16_t(std::lrint(v * 32767));
    }
    return out;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& pcm) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    uint32_t data = uint32_t(pcm.size() * 2);
    fwrite("RIFF", 1, 4, f);
    // The size counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header, then the samples.
    put32(f, 36 + data);
    fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1);          // PCM
    put16(f, 1);          // mono
    put32(f, kRate);
    put32(f, kRate * 2);  // bytes a second
    put16(f, 2);          // block align
    put16(f, 16);         // bits
    fwrite("data", 1, 4, f);
    put32(f, data);
    fwrite(pcm.data(), 2, pcm.size(), f);  // little-endian hosts
    // The error flag has to be read before the stream is closed. fclose then comes first in the
    // test below, so the file is closed even after a failed write, and a failure while flushing
    // also returns false.
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

int sampleRate() { return kRate; }

}  // namespace assetgen
