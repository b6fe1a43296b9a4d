/*
 * Appends lines to a file and counts its size in memory, so write can test the cap under its mutex
 * without asking the disk.
 */
#include "app/log_file.h"

#include <filesystem>

namespace app {

namespace fs = std::filesystem;

LogFile::LogFile(std::string path, std::uintmax_t cap) : path_(std::move(path)), cap_(cap) {
    open();
    if (size_ >= cap_) rotate();
}

void LogFile::open() {
    out_.open(path_, std::ios::app | std::ios::binary);
    std::error_code ec;
    std::uintmax_t size = fs::file_size(path_, ec);
    size_ = ec ? 0 : size;
}

void LogFile::rotate() {
    out_.close();
    std::error_code ec;
    fs::rename(path_, path_ + ".1", ec);
    // If the renaming fails, the old file is dropped so that the log still starts afresh.
    if (ec) fs::remove(path_, ec);
    open();
}

void LogFile::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The 1 is the newline. An empty file takes even a line longer than the cap.
    if (size_ + line.size() + 1 > cap_ && size_ > 0) rotate();
    out_ << line << '\n';
    out_.flush();
    size_ += line.size() + 1;
}

}  // namespace app
