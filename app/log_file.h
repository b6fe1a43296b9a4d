// The log file in the data directory, kept to a bounded size: when it
// passes its cap it becomes NAME.1 (replacing the one before) and a new file
// starts, so the log never takes more than twice the cap on disk.
#pragma once
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace app {

class LogFile {
public:
    static constexpr std::uintmax_t kDefaultCap = 1 << 20;  // bytes

    explicit LogFile(std::string path, std::uintmax_t cap = kDefaultCap);
    // Appends one line; safe from any thread.
    void write(const std::string& line);

private:
    void open();
    void rotate();

    std::string path_;
    std::uintmax_t cap_, size_ = 0;
    std::ofstream out_;
    std::mutex mutex_;
};

}  // namespace app
