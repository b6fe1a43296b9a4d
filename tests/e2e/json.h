// A small JSON reader for the end-to-end checker.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct Json {
    enum Type { Null, Bool, Number, String, Array, Object } type = Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;                              // Array
    std::vector<std::pair<std::string, Json>> members;    // Object, in order

    const Json* member(const std::string& key) const {
        for (auto& m : members)
            if (m.first == key) return &m.second;
        return nullptr;
    }
    std::string text() const;   // compact JSON, for messages
};

// False with `error` on anything but one complete JSON value.
bool parseJson(const std::string& text, Json& out, std::string& error);

}  // namespace e2e
