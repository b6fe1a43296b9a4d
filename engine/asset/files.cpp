/*
 * Turns asset names into paths of regular files under one root directory and reads their bytes. A
 * lookup checks the name, tries its alias first and then the name itself, and gives an empty
 * string when neither leads to a file. readFile() uses the same lookup, so the alias list is
 * itself loaded by asset name and needs the root set beforehand. Root, aliases and refused names
 * are shared through one process-wide instance.
 */
#include <sys/stat.h>

#include <fstream>

#include "engine/asset/asset.h"

namespace engine {

namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

Files& Files::get() {
    static Files files;
    return files;
}

// Cuts the name at both kinds of slash and rejects a part that is exactly "..": "a/../b" fails,
// while "a/..b" passes.
bool Files::isSafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    // An embedded NUL would end the path early at c_str(), so the name checked and the file opened
    // would differ.
    return name.find('\0') == std::string::npos;
}

void Files::setRoot(const std::string& dir) {
    root_ = dir;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

bool Files::loadAliases(const std::string& name) {
    std::vector<uint8_t> data;
    if (!readFile(name, data)) return false;
    std::string text(data.begin(), data.end());
    // An editor may have put a byte-order mark in front.
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = trim(text.substr(pos, nl - pos));
        pos = nl + 1;
        // The first '=' splits the line, so "a = b=c" maps "a" to "b=c".
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string logical = trim(line.substr(0, eq)), real = trim(line.substr(eq + 1));
        if (!logical.empty() && !real.empty()) addAlias(logical, real);
    }
    return true;
}

void Files::addAlias(const std::string& logical, const std::string& real) {
    aliases_[logical] = real;
}

bool Files::refuse(const std::string& name) const {
    if (isSafeName(name)) return false;
    if (refused_.insert(name).second) log("asset: refused name '%s' outside the asset root", name.c_str());
    return true;
}

std::string Files::resolve(const std::string& name) const {
    if (refuse(name)) return "";
    std::string prefix = root_.empty() ? "" : root_ + "/";
    auto alias = aliases_.find(name);
    if (alias != aliases_.end()) {
        // A refused target ends the lookup, but a target that is merely not a file falls through
        // to the name itself.
        if (refuse(alias->second)) return "";
        if (isRegularFile(prefix + alias->second)) return prefix + alias->second;
    }
    return isRegularFile(prefix + name) ? prefix + name : "";
}

bool Files::readFile(const std::string& name, std::vector<uint8_t>& out) const {
    std::string path = resolve(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void Files::clear() {
    root_.clear();
    aliases_.clear();
    refused_.clear();
}

}  // namespace engine
