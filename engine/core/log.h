// printf-style log lines to a sink. No behaviour may depend on them; tests
// capture them to assert on stable messages.
#pragma once
#include <functional>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Replaces the sink (default: stderr). Returns the previous one.
LogSink setLogSink(LogSink sink);

}  // namespace engine
