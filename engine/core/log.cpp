/*
 * Formats a line printf-style and passes it to one replaceable process-wide sink.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {

namespace {
LogSink& sink() {
    static LogSink current = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    return current;
}
}  // namespace

void log(const char* fmt, ...) {
    char small[512];
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string line;
    // n excludes the terminating zero: 511 characters fit in small, 512 take the second pass. A
    // formatting error (n < 0) yields an empty line.
    if (n >= 0 && n < static_cast<int>(sizeof small)) {
        line.assign(small, n);
    } else if (n > 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, copy);
        line.assign(big.data(), n);
    }
    va_end(copy);
    // An empty sink discards the line.
    if (sink()) sink()(line);
}

LogSink setLogSink(LogSink s) {
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

}  // namespace engine
