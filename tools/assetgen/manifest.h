// The asset manifest: every name the game loads, what it is and how it is made.
//
// One entry a line, fields split on blanks, a field in double quotes may hold
// blanks ("new_lvl_bar_bg copy.png"), '#' starts a comment line:
//
//   sheet  PLIST PNG                         a sprite sheet and its texture
//   image  NAME WxH RECIPE [key=value ...]   an image file stored under NAME
//   frame  PLIST NAME WxH RECIPE [...]       a frame key inside that sheet
//   sound  NAME REAL RECIPE [...]            logical sound name -> WAV shipped
//   font   NAME REAL SOURCE                  logical font name -> copied font
//   icon   FILE WxH RECIPE [...]             desktop icons, outside the game
//
// A value may be quoted too: text="HOW TO PLAY". Header-only so that the
// generator and the pack tests read the file the same way.
#pragma once
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace assetgen {

struct Entry {
    std::string kind;    // sheet, image, frame, sound, font, icon
    std::string sheet;   // frame: its plist; sheet: the plist itself
    std::string name;    // the name the game uses (sheet: the texture png)
    std::string real;    // sound, font: the file the pack ships
    int width = 0, height = 0;
    std::string recipe;  // drawing, synthesis or copy routine
    std::map<std::string, std::string> params;
    int line = 0;

    std::string get(const std::string& key, const std::string& def = "") const {
        auto it = params.find(key);
        return it == params.end() ? def : it->second;
    }
    double num(const std::string& key, double def = 0) const {
        auto it = params.find(key);
        return it == params.end() ? def : std::atof(it->second.c_str());
    }
    bool has(const std::string& key) const { return params.count(key) > 0; }
};

// Splits a line into fields; quotes group blanks and are dropped.
inline std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char ch : line) {
        if (ch == '"') { quoted = !quoted; any = true; continue; }
        if (!quoted && (ch == ' ' || ch == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        cur += ch;
        any = true;
    }
    if (any) out.push_back(cur);
    return out;
}

inline bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    w = std::atoi(s.substr(0, x).c_str());
    h = std::atoi(s.substr(x + 1).c_str());
    return w > 0 && h > 0;
}

// Reads the manifest; on a bad line sets `error` ("file:line: why") and stops.
inline std::vector<Entry> readManifest(const std::string& path, std::string& error) {
    std::vector<Entry> out;
    std::ifstream in(path);
    if (!in) { error = path + ": cannot open"; return {}; }
    std::string line;
    int n = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(n) + ": " + why;
        return std::vector<Entry>{};
    };
    while (std::getline(in, line)) {
        ++n;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        if (line.back() == '\r') line.pop_back();
        std::vector<std::string> f = splitFields(line);
        Entry e;
        e.kind = f[0];
        e.line = n;
        size_t rest = 0;
        if (e.kind == "sheet") {
            if (f.size() != 3) return fail("sheet needs PLIST PNG");
            e.sheet = f[1];
            e.name = f[2];
            out.push_back(e);
            continue;
        } else if (e.kind == "image" || e.kind == "icon") {
            if (f.size() < 4) return fail(e.kind + " needs NAME WxH RECIPE");
            e.name = f[1];
            if (!parseSize(f[2], e.width, e.height)) return fail("bad size " + f[2]);
            e.recipe = f[3];
            rest = 4;
        } else if (e.kind == "frame") {
            if (f.size() < 5) return fail("frame needs PLIST NAME WxH RECIPE");
            e.sheet = f[1];
            e.name = f[2];
            if (!parseSize(f[3], e.width, e.height)) return fail("bad size " + f[3]);
            e.recipe = f[4];
            rest = 5;
        } else if (e.kind == "sound" || e.kind == "font") {
            if (f.size() < 4) return fail(e.kind + " needs NAME REAL RECIPE");
            e.name = f[1];
            e.real = f[2];
            e.recipe = f[3];
            rest = 4;
        } else {
            return fail("unknown kind " + e.kind);
        }
        for (size_t i = rest; i < f.size(); ++i) {
            size_t eq = f[i].find('=');
            if (eq == std::string::npos) return fail("expected key=value, got " + f[i]);
            e.params[f[i].substr(0, eq)] = f[i].substr(eq + 1);
        }
        out.push_back(e);
    }
    return out;
}

}  // namespace assetgen
