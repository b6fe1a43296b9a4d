// Parser of the headless driver's scripts.
#include "app/script.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace app {

namespace {

using Kind = Command::Kind;

bool parseNumber(const std::string& token, double& out) {
    if (token.empty()) return false;
    const char* begin = token.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(begin, &end);
    // The whole token has to be used up, so "1.5x" fails, and a value out of range such as "1e999"
    // fails through ERANGE. `out` is written only on success.
    if (end != begin + token.size() || errno == ERANGE || !std::isfinite(v)) return false;
    // strtod takes hex and "inf"/"nan" spellings; a script is plain decimals.
    for (char c : token)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
              c == 'e' || c == 'E'))
            return false;
    out = v;
    return true;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// The '\r' matters for scripts with CRLF line ends: getline leaves it at the end of the line,
// where it would become part of a file name.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\v\f");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\v\f");
    return s.substr(b, e - b + 1);
}

// Keyboard keys and gamepad buttons by the names scripts give them.
const std::map<std::string, engine::Key>& keyNames() {
    using engine::Key;
    // Two names may share a key. keyCommand takes the first match in the map's sorted order, so
    // Press is written as "enter" and Back as "backspace"; a new name that sorts earlier changes
    // what recordings contain.
    static const std::map<std::string, Key> names = {
        {"up", Key::Up},       {"down", Key::Down},       {"left", Key::Left},
        {"right", Key::Right}, {"tab", Key::Next},        {"backtab", Key::Previous},
        {"enter", Key::Press}, {"space", Key::Press},     {"escape", Key::Back},
        {"backspace", Key::Back}};
    return names;
}

const std::map<std::string, engine::Key>& padNames() {
    using engine::Key;
    // Start has no keyboard name, so it is the one key keyCommand finds here rather than in
    // keyNames.
    static const std::map<std::string, Key> names = {
        {"a", Key::Press},     {"b", Key::Back},          {"start", Key::Start},
        {"dpup", Key::Up},     {"dpdown", Key::Down},     {"dpleft", Key::Left},
        {"dpright", Key::Right}};
    return names;
}

// key, keydown, keyup, pad, paddown, padup NAME.
std::string parseKey(const std::vector<std::string>& w, Command& cmd) {
    const std::string& name = w[0];
    bool pad = name.rfind("pad", 0) == 0;
    // Both verb families begin with three letters, so what is left is "", "down" or "up";
    // parseLine lets no other verb through to here.
    std::string rest = name.substr(3);
    if (w.size() != 2) return name + (pad ? " needs a button" : " needs a key");
    const auto& names = pad ? padNames() : keyNames();
    auto it = names.find(w[1]);
    if (it == names.end()) return (pad ? "unknown button '" : "unknown key '") + w[1] + "'";
    cmd.key = it->second;
    cmd.kind = rest.empty() ? Kind::Key : rest == "down" ? Kind::KeyDown : Kind::KeyUp;
    return {};
}

// "record GameRounds=6 InfiniteLife=false ...": integers of 64 bits in
// plain decimals, booleans as true or false.
std::string parseRecord(const std::vector<std::string>& w, Command& cmd) {
    for (size_t i = 1; i < w.size(); ++i) {
        // The split is at the first '='. In "GameRounds=6" it is at 10, which gives the key
        // "GameRounds" and the value "6"; at 0 the key would be empty.
        size_t eq = w[i].find('=');
        if (eq == 0 || eq == std::string::npos) return "record needs KEY=VALUE, not '" + w[i] + "'";
        Command::Saved v;
        v.key = w[i].substr(0, eq);
        std::string value = w[i].substr(eq + 1);
        v.isBool = value == "true" || value == "false";
        if (v.isBool) {
            v.number = value == "true";
        } else {
            // from_chars takes no leading blank or '+' and reports a number too large for 64 bits;
            // the check of r.ptr turns down leftovers as in "6x".
            auto r = std::from_chars(value.data(), value.data() + value.size(), v.number);
            if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size())
                return "bad value '" + value + "' for " + v.key;
        }
        // Pairs keep the order of the line, and applyRecord stores them in that order.
        cmd.record.push_back(std::move(v));
    }
    cmd.kind = Kind::Record;
    return {};
}

// Parses one line without its comment; "" when it is good.
std::string parseLine(const std::string& line, Command& cmd, bool& empty) {
    std::vector<std::string> w = splitWords(line);
    // A blank line is good but holds no command. The caller must look at `empty`, because an
    // untouched Command has the kind Quit and would end the script there.
    empty = w.empty();
    if (empty) return {};
    const std::string& name = w[0];
    size_t args = w.size() - 1;

    static const std::map<std::string, Kind> bare = {
        {"back", Kind::Back}, {"background", Kind::Background},
        {"foreground", Kind::Foreground}, {"quit", Kind::Quit}};
    static const std::map<std::string, Kind> point = {{"tap", Kind::Tap},   {"down", Kind::Down},
                                                      {"move", Kind::Move}, {"up", Kind::Up},
                                                      {"cancel", Kind::Cancel}};

    if (auto it = bare.find(name); it != bare.end()) {
        if (args) return name + " takes no arguments";
        cmd.kind = it->second;
        return {};
    }
    static const std::set<std::string> keyVerbs = {"key", "keydown", "keyup", "pad", "paddown", "padup"};
    if (keyVerbs.count(name)) return parseKey(w, cmd);
    if (name == "wait") {
        if (args != 1) return "wait needs SECONDS";
        if (!parseNumber(w[1], cmd.value)) return "bad number '" + w[1] + "'";
        // The two limits keep the step count from being negative or huge: a week is 604800
        // seconds, or 36288000 steps.
        if (cmd.value < 0) return "wait cannot go back in time";
        if (cmd.value > kMaxWaitSeconds) return "wait is longer than a week";
        cmd.kind = Kind::Wait;
        return {};
    }
    if (point.count(name) || name == "drag") {
        bool drag = name == "drag";
        if (!drag && args != 2) return name + " needs X Y";
        if (drag && (args < 4 || args % 2 != 0)) return "drag needs at least two points X Y";
        // The argument checks above leave whole pairs here. "drag 10 20 30 40" has five words, so
        // i is 1 and then 3, giving the points (10, 20) and (30, 40).
        for (size_t i = 1; i + 1 < w.size(); i += 2) {
            double x, y;
            if (!parseNumber(w[i], x)) return "bad number '" + w[i] + "'";
            if (!parseNumber(w[i + 1], y)) return "bad number '" + w[i + 1] + "'";
            cmd.points.push_back({float(x), float(y)});
        }
        cmd.kind = drag ? Kind::Drag : point.at(name);
        return {};
    }
    if (name == "clock") {
        if (args != 1) return "clock needs +SECONDS, -SECONDS or =EPOCH";
        const std::string& a = w[1];
        // Words from splitWords are not empty, so a[0] exists. A lone "=" leaves an empty number,
        // which parseNumber refuses.
        if (a[0] == '=') {
            if (!parseNumber(a.substr(1), cmd.value) || cmd.value < 0) return "bad epoch '" + a + "'";
            cmd.kind = Kind::ClockSet;
            return {};
        }
        if (a[0] != '+' && a[0] != '-') return "clock needs +SECONDS, -SECONDS or =EPOCH";
        // The sign is passed on with the digits, so "-30" gives -30 and one kind serves both
        // directions.
        if (!parseNumber(a, cmd.value)) return "bad number '" + a + "'";
        cmd.kind = Kind::ClockAdd;
        return {};
    }
    if (name == "record") return parseRecord(w, cmd);
    if (name == "volume") {
        if (args != 2) return "volume needs MUSIC EFFECTS";
        for (int i : {1, 2}) {
            // The first argument goes to value (music) and the second to value2 (effects), the
            // order InputRecorder::volumes writes them in.
            double& v = i == 1 ? cmd.value : cmd.value2;
            if (!parseNumber(w[i], v)) return "bad number '" + w[i] + "'";
            if (v < 0 || v > 1) return "a volume is from 0 to 1, not " + w[i];
        }
        cmd.kind = Kind::Volume;
        return {};
    }
    if (name == "shot" || name == "dump") {
        // The file is the rest of the line, so a path may hold blanks.
        std::string path = trim(trim(line).substr(name.size()));
        if (path.empty()) return name == "shot" ? "shot needs FILE.png" : "dump needs FILE.json";
        cmd.kind = name == "shot" ? Kind::Shot : Kind::Dump;
        cmd.path = path;
        return {};
    }
    return "unknown command '" + name + "'";
}

}  // namespace

bool parseScript(const std::string& text, std::vector<Command>& out, std::string& error) {
    out.clear();
    error.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error is the one an editor shows.
        ++number;
        if (line.find('\0') != std::string::npos) {
            error = "script:" + std::to_string(number) + ": unexpected NUL byte";
            return false;
        }
        size_t hash = line.find('#');
        // Cut before parsing, so a '#' also ends a file name in shot or dump. The header lines of
        // a recording become empty here.
        if (hash != std::string::npos) line.resize(hash);
        Command cmd;
        cmd.line = number;
        bool empty = false;
        std::string message = parseLine(line, cmd, empty);
        if (!message.empty()) {
            error = "script:" + std::to_string(number) + ": " + message;
            out.clear();
            return false;
        }
        // Several record lines in a row are fine. One after another command is refused because
        // applyRecord stops at the first command that is not a record.
        if (!empty && cmd.kind == Kind::Record && !out.empty() && out.back().kind != Kind::Record)
            message = "record must come before every other command";
        if (!message.empty()) {
            error = "script:" + std::to_string(number) + ": " + message;
            out.clear();
            return false;
        }
        if (!empty) out.push_back(std::move(cmd));
    }
    return true;
}

std::string keyCommand(engine::Key key, bool down) {
    // The keyboard table is searched first, so a gamepad press of Key::Up is recorded as "keydown
    // up"; the replay gets the same Key either way.
    for (const auto* names : {&keyNames(), &padNames()}) {
        for (const auto& [name, k] : *names) {
            if (k != key) continue;
            std::string verb = names == &keyNames() ? "key" : "pad";
            return verb + (down ? "down " : "up ") + name;
        }
    }
    return "quit";  // not reached: every key has a name
}

// Rounds to the nearest step, undoing waitLine: 0.016667 gives 1, while a wait of 0.008 seconds is
// 0.48 steps and gives 0.
long long waitSteps(double seconds) { return std::llround(seconds * 60.0); }

}  // namespace app
