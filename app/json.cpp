/*
 * Turns single strings and numbers into JSON text; callers put the object around them together
 * themselves. Strings are walked byte by byte, with utf8Length deciding which bytes above ASCII
 * are copied as a group. Both number functions share formatShortest and differ in the most digits
 * it may use.
 */
#include "app/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t utf8Length(const std::string& s, size_t i) {
    unsigned char c = s[i];
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so 2 bytes. A continuation
    // byte in first place gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
    return n;
}

}  // namespace

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
            ++i;
        } else if (c == '\n') {
            out += "\\n", ++i;
        } else if (c == '\t') {
            out += "\\t", ++i;
        } else if (c == '\r') {
            out += "\\r", ++i;
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (size_t n = utf8Length(s, i)) {
            out.append(s, i, n);
            i += n;
        } else {
            // Moves on by one byte only, so text after a bad byte is still read; three bad bytes
            // give three replacements.
            out += "\\ufffd";
            ++i;
        }
    }
    return out + "\"";
}

static std::string formatShortest(double v, int maxDigits) {
    if (!std::isfinite(v)) return "null";
    char buf[40];
    // Whole numbers (epochs, counts) read best without an exponent.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // 0.1 stops at 6 digits as "0.1". The upper limits, 17 for a double and 9 for a float, are
    // enough to read back exactly.
    for (int digits = 6; digits <= maxDigits; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        // A limit above 9 means the value is a double; otherwise the comparison is made as float,
        // which needs fewer digits.
        if (maxDigits > 9 ? std::strtod(buf, nullptr) == v
                          : std::strtof(buf, nullptr) == float(v))
            break;
    }
    return buf;
}

std::string jsonNumber(double v) { return formatShortest(v, 17); }
std::string jsonFloat(float v) { return formatShortest(v, 9); }

}  // namespace app
