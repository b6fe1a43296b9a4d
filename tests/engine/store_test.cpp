// The settings store: its file format, atomic flushes and how it treats a
// file it cannot read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// not as an error.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content. The stream is a temporary, closed at the end of the statement, so
// the data is in place before the caller opens a store on it.
void writeAll(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}

// An independent CRC-32, to seal hand-made bodies with a valid end line.
std::string sealed(const std::string& body) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : body) {
        crc ^= c;
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    char hex[16];
    snprintf(hex, sizeof hex, "%08X", ~crc);
    // The checksum covers everything before the end line, the header included, as eight upper-case
    // hex digits. A body without a final newline runs into the word end, which one malformed case
    // below relies on.
    return body + "end " + hex + "\n";
}

// Gives each test a fresh directory and collects the log lines, so a test can check both what is
// on disk and what was reported.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into this buffer, so it must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/gloam-store-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ / "settings.dat";
        // The sink captures this fixture, so TearDown has to put the old one back before the
        // fixture goes. Stores that are locals of a test body are already destroyed by then, their
        // writes finished.
        old_ = engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(old_);
        fs::remove_all(dir_);
    }
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("settings.dat.bad-", 0) == 0) out.push_back(e.path());
        // Directory iteration has no set order, so the names are sorted to give the same result
        // each time.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Values are held as typed text, i: for a whole number and b: for a flag, the same form that
    // stands after the equals sign in the file.
    std::string validFile() const {
        return SettingsStore::serialize({{"GameRounds", "i:3"}, {"InfiniteLife", "b:1"}, {"Life", "i:-7"}});
    }

    fs::path dir_, path_;
    std::vector<std::string> logs_;
    engine::LogSink old_;
};

// Keys that would break a naive line format: the separator, line ends, the escape sign, text that
// already looks escaped, an empty key and a copy of the end line. The key with a zero byte is
// built with its length, since a plain literal would stop after three characters.
const std::string kOddKeys[] = {"a=b", "=", "line\nbreak", "cr\rlf", "100%", "%3D", "", "spaces in key",
                                "ключ", std::string("nul\0byte", 8), "tab\there", "#comment", "end 00000000"};

TEST_F(StoreTest, RoundTripKeepsEveryValueAndOddKey) {
    {
        SettingsStore store(path_.string());
        EXPECT_EQ(store.setAside(), "");
        store.setInt("GameRounds", 1);
        store.setInt("min", INT64_MIN);
        store.setInt("max", INT64_MAX);
        // A second of the year 2106, past what 32 bits hold.
        store.setInt("StartTime", 4300000000);
        store.setBool("InfiniteLife", true);
        store.setBool("TimerBonus", false);
        int n = 0;
        // Every odd key gets its own number, so two keys that collapsed into one on disk would
        // show up as a wrong value.
        for (const std::string& key : kOddKeys) store.setInt(key, ++n);
        store.flush();
    }  // The destructor waits for the write.
    SettingsStore again(path_.string());
    EXPECT_EQ(again.setAside(), "");
    EXPECT_EQ(again.getInt("GameRounds"), 1);
    EXPECT_EQ(again.getInt("min"), INT64_MIN);
    EXPECT_EQ(again.getInt("max"), INT64_MAX);
    EXPECT_EQ(again.getInt("StartTime"), 4300000000);
    EXPECT_TRUE(again.getBool("InfiniteLife"));
    // The default is the opposite of what was stored, so a lost flag could not pass for a stored
    // false.
    EXPECT_FALSE(again.getBool("TimerBonus", true));
    EXPECT_TRUE(again.has("TimerBonus"));
    int n = 0;
    for (const std::string& key : kOddKeys) EXPECT_EQ(again.getInt(key, -1), ++n) << key;
    // Defaults for what is missing or of the other type.
    EXPECT_EQ(again.getInt("nothing", 42), 42);
    // A number asked of a flag gives the caller's default; the stored b:1 is not turned into 1.
    EXPECT_EQ(again.getInt("InfiniteLife", 5), 5);
    EXPECT_TRUE(again.getBool("GameRounds", true));
    EXPECT_TRUE(logs_.empty());

    std::string text = readAll(path_);
    EXPECT_EQ(text.rfind("gloamhollow-settings 1\n", 0), 0u);
    EXPECT_NE(text.find("\nGameRounds=i:1\n"), std::string::npos);
    EXPECT_NE(text.find("\nInfiniteLife=b:1\n"), std::string::npos);
    // The equals sign inside a key is written as %3D, which leaves the first plain one on a line
    // as the separator.
    EXPECT_NE(text.find("\na%3Db=i:"), std::string::npos);
    EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
}

// A file of 32-bit values, as every earlier release wrote them, reads back
// the same values and writes back the same bytes.
TEST_F(StoreTest, AFileOfThirtyTwoBitValuesReadsAndWritesBackTheSame) {
    // The keys stand in byte order, capitals before the lower-case low. The byte comparison at the
    // end holds only if the store writes them in that order.
    const std::string old = sealed(
        "gloamhollow-settings 1\nGameRounds=i:12\nHighScore=i:2147483647\nInfiniteLife=b:0\n"
        "Life=i:-3\nStartTime=i:1700000000\nlow=i:-2147483648\n");
    writeAll(path_, old);
    {
        SettingsStore store(path_.string());
        EXPECT_EQ(store.setAside(), "");
        EXPECT_EQ(store.getInt("StartTime"), 1700000000);
        EXPECT_EQ(store.getInt("HighScore"), INT_MAX);
        EXPECT_EQ(store.getInt("low"), INT_MIN);
        EXPECT_EQ(store.getInt("Life"), -3);
        // Nothing was changed, so this flush has to reproduce the file from the parsed values
        // alone.
        store.flush();
    }
    EXPECT_EQ(readAll(path_), old);
}

TEST_F(StoreTest, ParseAcceptsOnlyCompleteFiles) {
    const std::string good = validFile();
    SettingsStore::Values values;
    ASSERT_TRUE(SettingsStore::parse(good, values));
    EXPECT_EQ(values.at("Life"), "i:-7");
    // Every cut of the file, and every single flipped byte, is refused.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(SettingsStore::parse(good.substr(0, n), values)) << "cut at " << n;
    // Flipping the lowest bit often leaves a well-formed line: the 7 in Life=i:-7 becomes 6. Only
    // the checksum can catch such a change.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(SettingsStore::parse(bad, values)) << "flip at " << i;
    }
    // Well checksummed but not well formed.
    const char* malformed[] = {
        "k=i:abc\n", "k=i:+1\n", "k=i:01\n", "k=i:-0\n", "k=i:9223372036854775808\n",
        "k=i:-9223372036854775809\n", "k=i:\n", "k=b:2\n",
        "k=s:x\n", "k\n", "k=i:1\nk=i:2\n", "k%ZZ=i:1\n", "k%3=i:1\n", "a\rb=i:1\n", "k=i:1",
    };
    // Each body is sealed with a correct checksum, so the refusal must come from the line rules:
    // one spelling per number (no plus sign, leading zero or minus zero), nothing beyond 64 bits
    // (9223372036854775808 is one too many), a known type, no key twice, whole percent escapes and
    // a final newline.
    for (const char* body : malformed)
        EXPECT_FALSE(SettingsStore::parse(sealed("gloamhollow-settings 1\n" + std::string(body)), values)) << body;
    // The version in the header is checked too: a valid checksum does not make version 2 readable.
    EXPECT_FALSE(SettingsStore::parse(sealed("gloamhollow-settings 2\nk=i:1\n"), values));
    EXPECT_TRUE(SettingsStore::parse(sealed("gloamhollow-settings 1\nk%3D=i:-5\n"), values));
    // The equality also shows that parse replaces what the map held, since values still had
    // entries from the first good file.
    EXPECT_EQ(values, (SettingsStore::Values{{"k=", "i:-5"}}));
    // No settings at all is still a complete file, unlike one of zero bytes.
    EXPECT_TRUE(SettingsStore::parse(SettingsStore::serialize({}), values));
    EXPECT_TRUE(values.empty());
}

TEST_F(StoreTest, InterruptedFlushLeavesTheOldRecord) {
    writeAll(path_, validFile());
    // A crash after the temporary file was written, before the rename.
    writeAll(path_.string() + ".tmp", "gloamhollow-settings 1\nGameRounds=i:99\nLi");
    {
        SettingsStore store(path_.string());
        EXPECT_EQ(store.setAside(), "");
        // The value must be 3 from the settled file; the 99 in the leftover temporary file is
        // never picked up.
        EXPECT_EQ(store.getInt("GameRounds"), 3);
        EXPECT_EQ(store.getInt("Life"), -7);
        store.setInt("GameRounds", 4);
        store.flush();
        // The write happens in the background, so the file checks have to wait for it. The flush
        // also clears the leftover temporary file out of the way.
        store.sync();
        EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
    }
    EXPECT_EQ(SettingsStore(path_.string()).getInt("GameRounds"), 4);
    EXPECT_TRUE(logs_.empty());
}

TEST_F(StoreTest, UnreadableFilesAreSetAsideAndTheStoreStartsEmpty) {
    std::string good = validFile();
    // Grown line by line until it is just over 1 MiB, 1048576 bytes.
    std::string huge = "gloamhollow-settings 1\n";
    while (huge.size() <= (1u << 20)) huge += "padding=i:1234567890\n";
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"lost its end line", good.substr(0, good.find("end "))},
        {"empty", ""},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
        {"huge", huge},
        {"another version", "gloamhollow-settings 9\nk=i:1\nend 00000000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so the log and the copies of the previous case are cleared;
        // otherwise the checks for exactly one of each would fail from the second case on.
        logs_.clear();
        for (const auto& p : asideFiles()) fs::remove(p);
        writeAll(path_, c.data);
        SettingsStore store(path_.string());
        EXPECT_FALSE(store.has("GameRounds"));
        EXPECT_EQ(store.getInt("GameRounds"), 0);
        auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(store.setAside(), aside[0].string());
        EXPECT_EQ(readAll(aside[0]), c.data) << "kept byte for byte";
        // The bad file is moved, not copied, which leaves its path free for the next save.
        EXPECT_FALSE(fs::exists(path_));
        ASSERT_EQ(logs_.size(), 1u);
        EXPECT_EQ(logs_[0].rfind("store: unreadable settings file '" + path_.string() + "'", 0), 0u) << logs_[0];
        EXPECT_NE(logs_[0].find(aside[0].string()), std::string::npos);
        // The next save writes a fresh record and leaves the copy alone.
        store.setInt("GameRounds", 1);
        store.flush();
        store.sync();
        EXPECT_EQ(SettingsStore(path_.string()).getInt("GameRounds"), 1);
        EXPECT_EQ(readAll(aside[0]), c.data);
    }
}

TEST_F(StoreTest, SettingAsideNeverOverwritesAnEarlierCopy) {
    writeAll(path_, "first broken");
    // Each store sets aside the file it finds while it is being built, so the path is free again
    // for the second broken one. The two follow within moments, so a name taken from a coarse
    // clock alone would clash.
    SettingsStore a(path_.string());
    writeAll(path_, "second broken");
    SettingsStore b(path_.string());
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_NE(a.setAside(), b.setAside());
    EXPECT_EQ(readAll(a.setAside()), "first broken");
    EXPECT_EQ(readAll(b.setAside()), "second broken");
}

// A missing file is the normal first start, while a file of zero bytes counts as unreadable and is
// set aside with a log line.
TEST_F(StoreTest, MissingFileIsAnEmptyStoreWithoutNoise) {
    SettingsStore store(path_.string());
    EXPECT_EQ(store.getInt("GameRounds", 0), 0);
    EXPECT_EQ(store.setAside(), "");
    EXPECT_TRUE(logs_.empty());
    EXPECT_FALSE(fs::exists(path_)) << "nothing written before a flush";
}

TEST_F(StoreTest, FlushesCoalesceAndTheLastOneWins) {
    SettingsStore store(path_.string());
    // Flushes may outrun the writer, which is then free to skip versions in between. After sync
    // the file must hold the last value, 500.
    for (int i = 1; i <= 500; ++i) {
        store.setInt("TotalCoins", i);
        store.flush();
    }
    store.sync();
    EXPECT_EQ(SettingsStore(path_.string()).getInt("TotalCoins"), 500);
    // After close, flushes still land (written on the caller's thread).
    store.close();
    store.setInt("TotalCoins", 501);
    // No sync follows, because after close the file is already written when flush returns.
    store.flush();
    EXPECT_EQ(SettingsStore(path_.string()).getInt("TotalCoins"), 501);
}

TEST_F(StoreTest, FailedWriteIsLoggedAndKeepsValues) {
    // The store does not create a missing directory. Opening it is silent, as for any missing
    // file, so the single log line comes from the failed write.
    SettingsStore store((dir_ / "no-such-dir/settings.dat").string());
    store.setInt("Life", 3);
    store.flush();
    store.sync();
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0].rfind("store: cannot write '", 0), 0u) << logs_[0];
    EXPECT_EQ(store.getInt("Life"), 3);
}

// A save that cannot be written (here its temporary file is blocked by a
// directory, as a full disk or a read-only directory would block it) says so
// in the status, keeps the values, and the next flush writes them all.
TEST_F(StoreTest, AFailedWriteShowsInTheStatusAndTheNextFlushTriesAgain) {
    // Both ways of writing must report alike, so the same sequence runs on a thread and inline.
    for (SettingsStore::Writer writer : {SettingsStore::Writer::Thread, SettingsStore::Writer::Inline}) {
        // Clears the record saved by the previous round; otherwise the check that a failed write
        // left no file would fail in the second round.
        fs::remove_all(path_);
        SettingsStore store(path_.string(), writer);
        fs::create_directory(path_.string() + ".tmp");
        store.setInt("Life", 3);
        store.flush();
        store.sync();
        SettingsStore::WriteStatus failed = store.writeStatus();
        // finished counts attempts, failed ones too, so it goes from 1 here to 2 after the retry.
        // A success clears the error text.
        EXPECT_EQ(failed.finished, 1u);
        EXPECT_FALSE(failed.error.empty());
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_EQ(store.getInt("Life"), 3);

        fs::remove(path_.string() + ".tmp");
        // Life is not set again, so finding it in the file afterwards shows that each flush writes
        // the whole set and not just the latest change.
        store.setInt("TotalCoins", 40);
        store.flush();
        store.sync();
        SettingsStore::WriteStatus saved = store.writeStatus();
        EXPECT_EQ(saved.finished, 2u);
        EXPECT_EQ(saved.error, "");
        SettingsStore back(path_.string());
        EXPECT_EQ(back.getInt("Life"), 3);
        EXPECT_EQ(back.getInt("TotalCoins"), 40);
    }
}

// Without threads (the web build) a flush has written the file, in the same
// format, by the time it returns, and says so to the write observer.
TEST_F(StoreTest, InlineWriterWritesWithinFlush) {
    // Declared before the stores, so it outlives the observers that write to it by reference.
    std::vector<bool> writes;
    SettingsStore store(path_.string(), SettingsStore::Writer::Inline);
    store.setWriteObserver([&](bool ok) { writes.push_back(ok); });
    store.setInt("Life", 4);
    store.flush();
    // Checked straight after flush with no sync between, because the inline writer must have
    // called the observer already.
    ASSERT_EQ(writes, std::vector<bool>{true});
    EXPECT_EQ(SettingsStore(path_.string()).getInt("Life"), 4);
    EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));

    SettingsStore lost((dir_ / "no-such-dir/settings.dat").string(), SettingsStore::Writer::Inline);
    lost.setWriteObserver([&](bool ok) { writes.push_back(ok); });
    // Nothing was set, yet the flush still tries to write and reports the failure to the observer.
    lost.flush();
    EXPECT_EQ(writes, (std::vector<bool>{true, false}));
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_EQ(logs_[0].rfind("store: cannot write '", 0), 0u) << logs_[0];
}

TEST_F(StoreTest, InMemoryStoreWritesNothing) {
    // Built without a path, the store keeps its values in memory only, and flush and sync return
    // without touching the disk.
    SettingsStore store;
    store.setBool("InfiniteLife", true);
    store.flush();
    store.sync();
    EXPECT_TRUE(store.getBool("InfiniteLife"));
    EXPECT_EQ(store.path(), "");
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(StoreTest, WriteAtomicallyReplacesWholeFiles) {
    ASSERT_TRUE(SettingsStore::writeAtomically(path_.string(), "one"));
    // The new content goes to a temporary file beside the target and is then renamed over it. A
    // reader therefore finds either the old text or the new, never a mix.
    ASSERT_TRUE(SettingsStore::writeAtomically(path_.string(), "two, longer"));
    EXPECT_EQ(readAll(path_), "two, longer");
    EXPECT_FALSE(fs::exists(path_.string() + ".tmp"));
    // A failure is given back as false for the caller to handle.
    EXPECT_FALSE(SettingsStore::writeAtomically((dir_ / "absent/x").string(), "x"));
}

}  // namespace
