// A few helpers for writing JSON text (the state dump, analytics lines).
#pragma once
#include <string>

namespace app {

// A quoted, escaped JSON string; bytes that are not valid UTF-8 become U+FFFD.
std::string jsonString(const std::string& s);
// A number in the shortest form that reads back to the same double; null
// for NaN or infinity.
std::string jsonNumber(double v);
// The same for a float field (9 significant digits).
std::string jsonFloat(float v);

}  // namespace app
