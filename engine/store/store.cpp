/*
 * Keeps settings in memory as typed text and saves them as one checksummed file. Reads and sets
 * touch only the map; flush() turns it into a string, and that string is all the writer thread
 * gets, so the map has no lock and must stay with one calling thread. The mutex guards the
 * hand-over: pending_ means a string is waiting, busy_ that one is being written, and sync() and
 * close() wait until both are false. Loading runs in the constructor, before a writer can exist.
 */
#include "engine/store/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {

const char kHeader[] = "gloamhollow-settings 1\n";
const char kEnd[] = "end ";
// Anything larger is not a settings file of ours.
constexpr off_t kMaxFileSize = 1 << 20;

// Table-driven CRC-32, low bit first. The table is filled by the initialiser of a static local,
// which the language runs once even if two threads arrive together. Empty input gives 0, as the
// start value and the final flip cancel out.
uint32_t crc32(const char* data, size_t size) {
    static uint32_t table[256] = {};
    static bool ready = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The fixed width matters: parse() cuts out exactly 8 characters and compares them as text, so
// 0x1F has to read 0000001F.
std::string hex8(uint32_t v) {
    char buf[9];
    snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// '%', '=' and control bytes are written as %XX so no key can end its line
// early or fake a value.
std::string escapeKey(const std::string& key) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up do not count as below 0x20; they pass through
    // unchanged. '=' is 0x3D, so the key a=b becomes a%3Db.
    for (unsigned char c : key) {
        if (c == '%' || c == '=' || c < 0x20 || c == 0x7F) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unescapeKey(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char c = in[i];
        if (c < 0x20 || c == 0x7F || c == '=') return false;
        if (c != '%') {
            out += static_cast<char>(c);
            continue;
        }
        if (i + 2 >= in.size()) return false;
        int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool validValue(const std::string& v) {
    if (v == "b:0" || v == "b:1") return true;
    if (v.size() < 3 || v.compare(0, 2, "i:") != 0) return false;
    const char* first = v.data() + 2;
    const char* last = v.data() + v.size();
    // One canonical spelling per number: no '+', no leading zeros, no "-0".
    if (*first == '-' && (last - first < 2 || first[1] == '0')) return false;
    const char* digits = *first == '-' ? first + 1 : first;
    if (*digits == '0' && last - digits > 1) return false;
    int64_t n = 0;
    // from_chars refuses a leading '+' and numbers beyond 64 bits; the pointer test refuses
    // trailing text, as in i:5x.
    auto r = std::from_chars(first, last, n);
    return r.ec == std::errc() && r.ptr == last;
}

bool parseLine(const std::string& line, SettingsStore::Values& out) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    std::string key, value = line.substr(eq + 1);
    if (!unescapeKey(line.substr(0, eq), key) || !validValue(value)) return false;
    // emplace() reports false for a key already in the map, so a duplicate key makes the whole
    // file invalid.
    return out.emplace(std::move(key), std::move(value)).second;
}

std::string timestamp() {
    time_t t = time(nullptr);
    struct tm tm;
    gmtime_r(&t, &tm);
    char buf[32];
    strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Moves `path` to a free PATH.bad-<timestamp>[-N]; never replaces a file.
std::string moveAside(const std::string& path, std::string& error) {
    std::string base = path + ".bad-" + timestamp();
    for (int n = 0; n < 1000; ++n) {
        std::string target = n == 0 ? base : base + "-" + std::to_string(n);
        // link() fails when the target exists, where rename() would replace it, so testing the
        // name and taking it are one step.
        if (link(path.c_str(), target.c_str()) == 0) {
            unlink(path.c_str());
            return target;
        }
        if (errno == EEXIST) continue;
        // Some file systems have no hard links: check, then rename.
        if (exists(target)) continue;
        if (rename(path.c_str(), target.c_str()) == 0) return target;
        error = strerror(errno);
        return "";
    }
    error = "no free name";
    return "";
}

// Reads the whole file; "" in `error` means success.
bool readSettingsFile(const std::string& path, std::string& text, std::string& error) {
    // The result is read from error at the end, so the caller must pass it in empty.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
    } else if (st.st_size > kMaxFileSize) {
        error = "too large";
    } else {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            ssize_t n = read(fd, &text[got], text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != text.size()) error = "short read";
    }
    close(fd);
    return error.empty();
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename changes the directory, so it is sure to outlast a crash only once the directory itself
// is flushed.
bool syncDirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

SettingsStore::SettingsStore() = default;

// An inline store starts out closed, which is how flush() knows to do the writing itself.
SettingsStore::SettingsStore(std::string path, Writer writer)
    : path_(std::move(path)), closed_(writer == Writer::Inline) {
    load();
}

SettingsStore::~SettingsStore() {
    close();
}

int64_t SettingsStore::getInt(const std::string& key, int64_t def) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.compare(0, 2, "i:") != 0) return def;
    int64_t v = def;
    std::from_chars(it->second.data() + 2, it->second.data() + it->second.size(), v);
    return v;
}

bool SettingsStore::getBool(const std::string& key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.compare(0, 2, "b:") != 0) return def;
    return it->second == "b:1";
}

void SettingsStore::setInt(const std::string& key, int64_t value) {
    values_[key] = "i:" + std::to_string(value);
}

void SettingsStore::setBool(const std::string& key, bool value) {
    values_[key] = value ? "b:1" : "b:0";
}

bool SettingsStore::has(const std::string& key) const {
    return values_.count(key) > 0;
}

void SettingsStore::flush() {
    if (flushObserver_) flushObserver_(values_);
    if (path_.empty()) return;
    std::string data = serialize(values_);
    std::unique_lock<std::mutex> lock(mutex_);
    reportWriteError(lock);
    if (closed_) {
        // Inline, or after close(): no writer, so write here, still atomically.
        lock.unlock();
        bool ok = writeAtomically(path_, data);
        // Taken at once, before log() or the observer can change errno.
        std::string error = ok ? "" : strerror(errno);
        if (!ok) log("store: cannot write '%s': %s", path_.c_str(), error.c_str());
        if (writeObserver_) writeObserver_(ok);
        lock.lock();
        ++status_.finished;
        status_.error = error;
        return;
    }
    // Replaces a string still waiting: three flushes during one slow write lead to one more write,
    // with the last values.
    pendingData_ = std::move(data);
    pending_ = true;
    // The thread starts with the first flush. It begins by taking the mutex held here, so it finds
    // pending_ already set.
    if (!writer_.joinable()) writer_ = std::thread(&SettingsStore::writerLoop, this);
    // Woken after the unlock, the writer does not block straight away on the mutex.
    lock.unlock();
    wake_.notify_one();
}

void SettingsStore::sync() {
    std::unique_lock<std::mutex> lock(mutex_);
    // busy_ is needed as well, because pending_ is already false while the disk work runs.
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
    reportWriteError(lock);
}

SettingsStore::WriteStatus SettingsStore::writeStatus() {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

void SettingsStore::close() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !busy_; });
        reportWriteError(lock);
        quit_ = true;
        closed_ = true;
    }
    wake_.notify_one();
    // With closed_ set, flush() starts no new thread, so this join is final; a second close()
    // finds nothing to join.
    if (writer_.joinable()) writer_.join();
}

// The writer thread never logs (the log sink belongs to the game thread);
// its failure is reported by the next flush, sync or close.
void SettingsStore::reportWriteError(std::unique_lock<std::mutex>& lock) {
    // Expects the lock held and returns with it held, but lets go of it while logging. Callers
    // must therefore read shared flags after this call, as flush() does with closed_.
    if (writeError_.empty()) return;
    std::string error = std::move(writeError_);
    writeError_.clear();
    lock.unlock();
    log("store: cannot write '%s': %s", path_.c_str(), error.c_str());
    lock.lock();
}

void SettingsStore::writerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || quit_; });
        // Testing pending_ rather than quit_ means that a string already handed over is written
        // before the thread ends.
        if (!pending_) break;
        std::string data = std::move(pendingData_);
        pendingData_.clear();
        pending_ = false;
        busy_ = true;
        lock.unlock();
        bool ok = writeAtomically(path_, data);
        int err = errno;
        // Runs unlocked with busy_ still set. The observer may call writeStatus(), which does not
        // count this write yet, but sync() or close() here would wait for ever.
        if (writeObserver_) writeObserver_(ok);
        lock.lock();
        if (!ok) writeError_ = strerror(err);
        ++status_.finished;
        status_.error = ok ? "" : writeError_;
        busy_ = false;
        idle_.notify_all();
    }
}

void SettingsStore::load() {
    std::string text, error;
    if (!exists(path_)) return;
    if (readSettingsFile(path_, text, error) && parse(text, values_)) return;
    values_.clear();
    if (error.empty()) error = text.empty() ? "empty" : "not a complete settings file";
    std::string moveError;
    setAside_ = moveAside(path_, moveError);
    if (setAside_.empty())
        log("store: unreadable settings file '%s' (%s); cannot set it aside: %s", path_.c_str(),
            error.c_str(), moveError.c_str());
    else
        log("store: unreadable settings file '%s' (%s), set aside as '%s'", path_.c_str(),
            error.c_str(), setAside_.c_str());
}

std::string SettingsStore::serialize(const Values& values) {
    std::string out = kHeader;
    for (const auto& [key, value] : values) {
        out += escapeKey(key);
        out += '=';
        out += value;
        out += '\n';
    }
    // The right side is worked out before the append, so the checksum covers everything but its
    // own line.
    out += kEnd + hex8(crc32(out.data(), out.size())) + "\n";
    return out;
}

bool SettingsStore::parse(const std::string& text, Values& out) {
    const size_t headerLen = sizeof kHeader - 1;
    // 4 for the tag, 8 digits and a newline make 13. With the 23-byte header an empty store takes
    // 36 bytes, the shortest text accepted.
    const size_t endLen = sizeof kEnd - 1 + 8 + 1;
    if (text.size() < headerLen + endLen || text.compare(0, headerLen, kHeader) != 0) return false;
    size_t bodyEnd = text.size() - endLen;
    if (text[bodyEnd - 1] != '\n' || text.compare(bodyEnd, sizeof kEnd - 1, kEnd) != 0 ||
        text.back() != '\n')
        return false;
    std::string crc = text.substr(bodyEnd + sizeof kEnd - 1, 8);
    if (crc != hex8(crc32(text.data(), bodyEnd))) return false;
    Values values;
    size_t pos = headerLen;
    while (pos < bodyEnd) {
        // Always found, since the body was checked to end in a newline; after the last line pos
        // lands exactly on bodyEnd.
        size_t nl = text.find('\n', pos);
        if (!parseLine(text.substr(pos, nl - pos), values)) return false;
        pos = nl + 1;
    }
    // Assigned only after all lines have passed, so a refused text leaves the caller's map as it
    // was.
    out = std::move(values);
    return true;
}

bool SettingsStore::writeAtomically(const std::string& path, const std::string& data) {
    // In the same directory as the target, so that rename() stays on one file system and swaps the
    // files in one step.
    std::string tmp = path + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data must be on disk before the rename, or a crash could leave the real name on a file
    // with missing contents.
    bool ok = writeAll(fd, data) && fsync(fd) == 0;
    int err = errno;
    // close() comes first in the test so that it runs even after a failed write; err was saved
    // above because it may change errno.
    ok = (::close(fd) == 0) && ok;
    if (ok && rename(tmp.c_str(), path.c_str()) == 0) return syncDirectoryOf(path);
    if (ok) err = errno;
    unlink(tmp.c_str());
    errno = err;
    return false;
}

}  // namespace engine
