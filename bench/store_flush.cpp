// What a settings-store flush costs the game thread: the 19 saved fields of
// the player record, written to a real file on disk. The disk work (write,
// fsync, rename, fsync of the folder) runs on the store's writer thread, so
// the figure that matters is the time flush() itself takes; p50 and p99 are
// reported as counters (microseconds). Run: bench_store_flush [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/store.h"

namespace {

const char* const kKeys[19] = {
    "GameRounds",   "CurrentLevel", "HighScore",      "TotalStar",     "CurrentLevelStarCount",
    "TotalCoins",   "GoldBricks",   "InfiniteLife",   "TimerBonus",    "SplashBonus",
    "StarBonus",    "DestroyerBonus", "Life",         "StartTime",     "isTimeAdded",
    "CountLaneClear", "CountTimerUsed", "CountStarUsed", "CountSplashUsed"};

// A temp folder on disk (not a RAM file system where one is the default).
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        const char* base = getenv("GLOAM_BENCH_DIR");
        std::string tmpl = std::string(base ? base : "/var/tmp") + "/gloam-flush-XXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

void writeRecord(engine::SettingsStore& store, int n) {
    for (int i = 0; i < 19; ++i) {
        bool flag = i >= 7 && i <= 11;
        if (flag)
            store.setBool(kKeys[i], n % 2);
        else
            store.setInt(kKeys[i], 1700000000 + n * 7 + i);
    }
}

void report(benchmark::State& state, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    auto pct = [&](double p) { return us[std::min(us.size() - 1, static_cast<size_t>(p * us.size()))]; };
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    state.counters["max_us"] = us.back();
}

// `idle`: wait for the writer between flushes (outside the timing), as when
// the player taps a button every few seconds; else flush back to back, so
// flushes meet a writer busy in fsync and coalesce.
void flushCost(benchmark::State& state, bool idle) {
    TempDir dir;
    engine::SettingsStore store((dir.path / "settings.dat").string());
    std::vector<double> us;
    int n = 0;
    for (auto _ : state) {
        writeRecord(store, ++n);
        auto t0 = std::chrono::steady_clock::now();
        store.flush();
        auto t1 = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
        if (idle) store.sync();
    }
    store.sync();
    report(state, us);
}

void BM_FlushWriterIdle(benchmark::State& state) { flushCost(state, true); }
void BM_FlushBackToBack(benchmark::State& state) { flushCost(state, false); }

// For comparison: the whole durable write done on the calling thread.
void BM_WriteAtomicallyOnCaller(benchmark::State& state) {
    TempDir dir;
    std::string path = (dir.path / "settings.dat").string();
    engine::SettingsStore::Values values;
    for (int i = 0; i < 19; ++i) values[kKeys[i]] = "i:" + std::to_string(1700000000 + i);
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine::SettingsStore::writeAtomically(path, engine::SettingsStore::serialize(values));
        auto t1 = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
    }
    report(state, us);
}

}  // namespace

BENCHMARK(BM_FlushWriterIdle)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlushBackToBack)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteAtomicallyOnCaller)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
