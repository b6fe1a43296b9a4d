// The log file stays within its cap: the older half moves to NAME.1.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "app/log_file.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name holds only the process id, so both tests use the same directory in turn;
        // clearing it first keeps them apart.
        dir_ = fs::temp_directory_path() / ("gloam-log-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

}  // namespace

TEST_F(LogFileTest, AppendsAndRollsOverAtTheCap) {
    fs::path log = dir_ / "gloamhollow.log";
    {
        // The inner block destroys the LogFile before the files are measured and read.
        app::LogFile file(log.string(), 100);
        // Ten lines of 7 bytes and twenty of 8 make 230 bytes, more than two files of 100 can
        // hold, so the oldest lines must go.
        for (int i = 0; i < 30; ++i) file.write("line " + std::to_string(i));  // 7-8 bytes each
    }
    EXPECT_LE(fs::file_size(log), 100u);
    EXPECT_LE(fs::file_size(dir_ / "gloamhollow.log.1"), 100u);
    // The two files hold the latest lines, in order, none lost between them.
    std::istringstream lines(readAll(dir_ / "gloamhollow.log.1") + readAll(log));
    std::string line;
    // -1 means no line read yet: the first survivor may have any number, and only later ones must
    // follow on.
    int last = -1;
    while (std::getline(lines, line)) {
        int n = std::stoi(line.substr(5));
        if (last >= 0) {
            EXPECT_EQ(n, last + 1);
        }
        last = n;
    }
    EXPECT_EQ(last, 29);
    EXPECT_FALSE(fs::exists(dir_ / "gloamhollow.log.2"));
}

TEST_F(LogFileTest, AnOversizedLogFromBeforeIsSetAsideAtStart) {
    fs::path log = dir_ / "gloamhollow.log";
    std::ofstream(log) << std::string(500, 'x') << "\n";
    app::LogFile file(log.string(), 100);
    file.write("fresh");
    EXPECT_EQ(readAll(log), "fresh\n");
    // The old log moves whole, 500 letters and a newline, so this file may exceed the cap.
    EXPECT_EQ(fs::file_size(dir_ / "gloamhollow.log.1"), 501u);
}
