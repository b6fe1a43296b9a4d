// engine/store: the settings store. Integer (64-bit) and boolean values by
// key, defaults on read, explicit flush.
//
// A flush is atomic: write a temporary file, flush it to disk, rename it over
// the old one, flush the directory; a crash leaves the old or the new record,
// never a torn one. The file names its format version and ends with a
// checksum line. A file that cannot be read is renamed aside with a suffix,
// logged, and the store starts empty. The disk work of a flush runs on a
// writer thread, so the game thread only copies the values; close() (and the
// destructor) waits for every pending write. Where there are no threads (the
// web build), Writer::Inline does the same work inside flush().
//
// Depends on POSIX file calls and core's log; one writer thread per store
// that has flushed with Writer::Thread.
//
// File: a line "gloamhollow-settings 1", one line per key ("Life=i:10",
// "InfiniteLife=b:0"; integers in decimal, any signed 64-bit value; '%', '='
// and control bytes in keys written as %XX),
// then "end " and the CRC-32 (8 upper-case hex digits) of everything before
// that line. A missing file is an empty store; a file over 1 MB, torn,
// empty or otherwise unreadable is renamed to PATH.bad-<UTC time> (never
// over an existing file). A failed write is logged by the next flush, sync
// or close.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class SettingsStore {
public:
    using Values = std::map<std::string, std::string>;  // key -> "i:5" / "b:1"

    // Where a flush writes the file: on a writer thread, or in flush() itself.
    enum class Writer { Thread, Inline };

    // In memory only: flush keeps nothing.
    SettingsStore();
    // Backed by `path`; loads it now.
    explicit SettingsStore(std::string path, Writer writer = Writer::Thread);
    ~SettingsStore();

    // The default also when the key holds the other type.
    int64_t getInt(const std::string& key, int64_t def = 0) const;
    bool getBool(const std::string& key, bool def = false) const;
    void setInt(const std::string& key, int64_t value);
    void setBool(const std::string& key, bool value);
    bool has(const std::string& key) const;
    // Every value in memory, and forgetting them all (the file changes at
    // the next flush).
    const Values& values() const { return values_; }
    void clear() { values_.clear(); }
    // Copies the values and hands them to the writer; pending writes coalesce.
    void flush();
    // Waits until everything flushed so far is on disk.
    void sync();
    // Called at the start of every flush, on the caller's thread, with the
    // values about to be written (for checkers that watch the saves).
    void setFlushObserver(std::function<void(const Values&)> observer) {
        flushObserver_ = std::move(observer);
    }
    // Called after each write of the file with whether it succeeded; on the
    // writer thread for Writer::Thread (so the web build, inline, can copy
    // the file on to the browser's storage at once).
    void setWriteObserver(std::function<void(bool ok)> observer) {
        writeObserver_ = std::move(observer);
    }
    // How the writes of the file went, for the game thread to ask at any
    // time: how many have finished and the error of the last one ("" when
    // it was written). A failed write keeps the values in memory, and every
    // later flush tries the whole file again.
    struct WriteStatus {
        uint64_t finished = 0;
        std::string error;
    };
    WriteStatus writeStatus();
    // Waits for the writer and stops it; later flushes write synchronously.
    void close();
    const std::string& path() const { return path_; }
    // Where an unreadable file was put aside at load, or "".
    const std::string& setAside() const { return setAside_; }

    // The file format, exposed for tests and fuzzing: parse returns false on
    // anything but a complete, well-formed file.
    static std::string serialize(const Values& values);
    static bool parse(const std::string& text, Values& out);
    // PATH.tmp, fsync, rename over PATH, fsync the directory. False (errno
    // set, PATH untouched) on any failure.
    static bool writeAtomically(const std::string& path, const std::string& data);

private:
    void load();
    void writerLoop();
    void reportWriteError(std::unique_lock<std::mutex>& lock);
    std::string path_, setAside_;
    Values values_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::string pendingData_;
    std::string writeError_;
    WriteStatus status_;
    bool pending_ = false, busy_ = false, quit_ = false, closed_ = false;
    std::thread writer_;
    std::function<void(const Values&)> flushObserver_;
    std::function<void(bool)> writeObserver_;
};

}  // namespace engine
