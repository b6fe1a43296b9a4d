// e2e_check: runs one end-to-end script through the headless program on a
// fresh data directory, then checks the expectations written in the
// script's comments (syntax in README.md beside this file).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>
#include "engine/render/render.h"
#include "engine/store/store.h"

namespace fs = std::filesystem;
// Members stay in the order the program wrote them, for * and messages.
using Json = nlohmann::ordered_json;

namespace {

// A file that cannot be opened reads as an empty string, so an absent log or script raises no
// error here.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Words, with "quoted strings" kept whole (quotes included).
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    // A quote opens a quoted word when it is the first character of the word: "a b" is one word,
    // while x"a b" splits at the space into x"a and b".
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i)
                if (line[i] == '\\') ++i;
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Gives at least one piece, and keeps empty ones: "a..b" becomes "a", "", "b". A key that itself
// contains the separator therefore cannot be spelled in a path.
std::vector<std::string> split(const std::string& path, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Strict JSON only: a dump with a trailing comma, NaN or bad UTF-8 fails.
bool parseJson(const std::string& text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        error = e.what();
        return false;
    }
}

// The elements of an array or the member values of an object.
std::vector<const Json*> children(const Json* j) {
    // The pointers refer into the document itself, so it has to outlive them. A scalar gives an
    // empty list, which makes * on a number or string reach nothing.
    std::vector<const Json*> out;
    if (j->is_structured())
        for (const Json& item : *j) out.push_back(&item);
    return out;
}

// Puts the value itself first, then walks down depth first, which is why **.hp also finds an hp on
// the starting value.
void descendants(const Json* j, std::vector<const Json*>& out) {
    out.push_back(j);
    for (const Json* c : children(j)) descendants(c, out);
}

// Every value the path reaches: keys, array indexes, * (each element or
// member) and ** (this value and everything below it).
std::vector<const Json*> resolve(const Json& root, const std::string& path) {
    // Holds the values reached so far. Each segment maps this set to the next one, so for
    // {"units":[{"hp":3},{"hp":5}]} the path units.*.hp goes from the root to the array, to two
    // objects, to 3 and 5. Values where a segment does not apply drop out silently, and an empty
    // result means the path leads nowhere.
    std::vector<const Json*> cur = {&root};
    if (path.empty() || path == ".") return cur;
    for (const std::string& seg : split(path, '.')) {
        std::vector<const Json*> next;
        for (const Json* j : cur) {
            if (seg == "**") {
                descendants(j, next);
            } else if (seg == "*") {
                for (const Json* c : children(j)) next.push_back(c);
            } else if (j->is_array() && !seg.empty() &&
                       seg.find_first_not_of("0123456789") == std::string::npos) {
                size_t k = std::stoul(seg);
                if (k < j->size()) next.push_back(&(*j)[k]);
            } else if (j->is_object()) {
                auto m = j->find(seg);
                if (m != j->end()) next.push_back(&*m);
            }
        }
        cur = std::move(next);
    }
    return cur;
}

bool equal(const Json& a, const Json& b) {
    // The tolerance covers a direct number pair, so 3 equals 3.0 and small rounding is forgiven:
    // 1e-9 up to magnitude 1, and relative above that, about 0.001 at 1000000. Numbers inside
    // arrays or objects go through plain == instead.
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>(), y = b.get<double>();
        return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
    }
    return a == b;
}

// Holds the results of one finished run and judges expectations against them. main fills in the
// paths, exitCode and stderrText before the first check, since the methods read them without
// testing whether they are set.
struct Checker {
    fs::path work, data, goldenDir;
    std::string stderrText;
    int exitCode = 0;
    // Dumps parsed so far, by file name. Map nodes do not move on insertion, so the pointers
    // json() returns stay valid as more files are added.
    std::map<std::string, Json> files;
    int passed = 0, failed = 0;

    // Every run: no line of the log says an asset or a sound was missing or
    // unreadable, unless the script expects that very line.
    void checkNothingMissing(const std::vector<std::string>& expectedLines) {
        static const char* const kFaults[] = {"asset: missing", "asset: cannot", "audio: missing",
                                              "audio: cannot decode"};
        // The newline between the two texts keeps an unfinished last log line from merging with
        // the first line of stderr.
        std::istringstream log(readFile(data / "gloamhollow.log") + "\n" + stderrText);
        std::string bad;
        for (std::string l; std::getline(log, l);) {
            bool fault = false;
            for (const char* f : kFaults) fault |= l.find(f) != std::string::npos;
            // One expected text found within the line is enough to clear the fault.
            for (const std::string& e : expectedLines) fault &= l.find(e) == std::string::npos;
            if (fault) bad += "\n     " + l;
        }
        report(0, "no missing or unreadable asset or sound in the log", bad.empty(), "the log says:" + bad);
    }

    // Counts a result, and prints on failure alone. why is taken by reference, so callers may pass
    // compare(..., why) and why in the same call: the text is read after compare has filled it in,
    // whatever order the arguments are evaluated in.
    void report(int line, const std::string& expect, bool ok, const std::string& why) {
        if (ok) {
            ++passed;
            return;
        }
        ++failed;
        std::printf("FAIL line %d: expect %s\n     %s\n", line, expect.c_str(), why.c_str());
    }

    // Parses a dump on first use and caches it. On failure it returns null with the reason in why,
    // and caches nothing.
    const Json* json(const std::string& name, std::string& why) {
        auto it = files.find(name);
        if (it != files.end()) return &it->second;
        fs::path p = work / name;
        if (!fs::exists(p)) {
            why = name + " was not written";
            return nullptr;
        }
        Json j;
        std::string error;
        if (!parseJson(readFile(p), j, error)) {
            why = name + " is not JSON: " + error;
            return nullptr;
        }
        return &files.emplace(name, std::move(j)).first->second;
    }

    bool compare(const std::vector<const Json*>& got, const std::string& op, const Json& want,
                 std::string& why) {
        // contains asks for one match among the reached values: an equal value, an array with an
        // equal direct element, or a string holding the wanted text. The operators further down
        // must hold for all reached values instead.
        if (op == "contains") {
            for (const Json* g : got) {
                if (equal(*g, want)) return true;
                if (g->is_array())
                    for (const Json& item : *g)
                        if (equal(item, want)) return true;
                if (g->is_string() && want.is_string() &&
                    g->get_ref<const std::string&>().find(want.get_ref<const std::string&>()) !=
                        std::string::npos)
                    return true;
            }
            why = "no match among " + std::to_string(got.size()) + " values";
            return false;
        }
        // Without this test the loop below would run zero times, and a mistyped path would pass.
        if (got.empty()) {
            why = "the path reaches nothing";
            return false;
        }
        for (const Json* g : got) {
            bool ok;
            // != goes through the same loop, so "units.*.hp != 0" means that no unit has 0, not
            // that some unit differs. The ordering operators fail on anything that is not a number
            // rather than converting it.
            if (op == "==") ok = equal(*g, want);
            else if (op == "!=") ok = !equal(*g, want);
            else if (!g->is_number() || !want.is_number()) ok = false;
            else if (op == "<") ok = g->get<double>() < want.get<double>();
            else if (op == "<=") ok = g->get<double>() <= want.get<double>();
            else if (op == ">") ok = g->get<double>() > want.get<double>();
            else if (op == ">=") ok = g->get<double>() >= want.get<double>();
            else {
                why = "unknown operator " + op;
                return false;
            }
            if (!ok) {
                why = "got " + g->dump();
                return false;
            }
        }
        return true;
    }

    // Decodes a quoted word as a JSON string, so escapes such as \n and \" become the characters
    // they stand for. A bare word, or one that does not parse, is returned unchanged.
    std::string unquote(const std::string& w) {
        Json j;
        std::string error;
        if (w.size() >= 2 && w.front() == '"' && parseJson(w, j, error) && j.is_string())
            return j.get<std::string>();
        return w;
    }

    // Picks the form of the expectation from its word count and keywords, and the order of the
    // tests matters: the special forms come first, because the general form below would take "log"
    // or "stderr" for the name of a JSON file.
    void check(int line, const std::string& expect) {
        std::vector<std::string> w = words(expect);
        std::string why;
        if (w.size() == 2 && w[0] == "exit") {
            report(line, expect, exitCode == std::atoi(w[1].c_str()),
                   "exit code " + std::to_string(exitCode));
            return;
        }
        if (w.size() == 3 && (w[0] == "stderr" || w[0] == "log") && w[1] == "contains") {
            std::string text = w[0] == "stderr" ? stderrText : readFile(data / "gloamhollow.log");
            report(line, expect, text.find(unquote(w[2])) != std::string::npos,
                   w[0] + " was: " + text.substr(0, 2000));
            return;
        }
        // With two words the subject is a file in the work directory. The three-word form further
        // down asks the same of a path inside a JSON file.
        if (w.size() == 2 && (w[1] == "exists" || w[1] == "missing")) {
            bool want = w[1] == "exists";
            report(line, expect, fs::exists(work / w[0]) == want,
                   w[0] + (want ? " was not written" : " was written"));
            return;
        }
        if (w.size() >= 3 && w[1] == "matches") {
            checkGolden(line, expect, w);
            return;
        }
        if (w.size() >= 3) {
            const Json* root = json(w[0], why);
            if (!root) {
                report(line, expect, false, why);
                return;
            }
            std::string path = w[1];
            // For "len(units)", 10 characters long, substr(4, 5) leaves "units". "len()" leaves an
            // empty path, which resolves to the root.
            bool length = path.rfind("len(", 0) == 0 && path.back() == ')';
            if (length) path = path.substr(4, path.size() - 5);
            std::vector<const Json*> got = resolve(*root, path);
            if (w.size() == 3 && (w[2] == "exists" || w[2] == "missing")) {
                // got.empty() != want covers both words: exists needs a non-empty result and
                // missing an empty one.
                bool want = w[2] == "exists";
                report(line, expect, got.empty() != want, got.empty() ? "missing" : "present");
                return;
            }
            Json value;
            // The value is cut from the raw text instead of taken from w[3], because words() would
            // split [1, 2] at the space.
            std::string rest = expect.substr(expect.find(w[2]) + w[2].size());
            std::string error;
            if (w.size() < 4 || !parseJson(rest, value, error)) {
                report(line, expect, false, "the value is not JSON (strings need quotes)");
                return;
            }
            if (length) {
                // A single array or object counts its own members; otherwise the count is of the
                // values reached. With three units, len(units) and len(units.*.hp) both give 3. A
                // path that reaches nothing has length 0, so "== 0" passes there although a plain
                // comparison would fail.
                bool one = got.size() == 1 && got[0]->is_structured();
                Json n = double(one ? got[0]->size() : got.size());
                report(line, expect, compare({&n}, w[2], value, why), why);
                return;
            }
            report(line, expect, compare(got, w[2], value, why), why);
            return;
        }
        report(line, expect, false, "cannot read this expectation (see tests/e2e/README.md)");
    }

    // The words are: screenshot, "matches", golden, then optionally the per-pixel tolerance and
    // the largest fraction of differing pixels allowed. The default 0.005 lets 0.5% of the pixels
    // differ.
    void checkGolden(int line, const std::string& expect, const std::vector<std::string>& w) {
        fs::path shot = work / w[0];
        fs::path golden = goldenDir / w[2];
        int tolerance = w.size() > 3 ? std::atoi(w[3].c_str()) : 16;
        double fraction = w.size() > 4 ? std::atof(w[4].c_str()) : 0.005;
        const char* update = std::getenv("GLOAM_UPDATE_GOLDEN");
        // In update mode the screenshot replaces the golden and counts as passed without a
        // comparison. If the run wrote no screenshot, control goes on to the comparison and the
        // golden is left alone.
        if (update && std::string(update) == "1" && fs::exists(shot)) {
            fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
            std::printf("golden written: %s\n", golden.c_str());
            ++passed;
            return;
        }
        double diff = engine::comparePNG(shot.string(), golden.string(), tolerance);
        report(line, expect, diff <= fraction,
               "differing pixels: " + std::to_string(diff * 100) + "% (see " + shot.string() +
                   "; GLOAM_UPDATE_GOLDEN=1 rewrites the golden)");
    }
};

// Runs the program in cwd with stderr sent to errFile, and waits for it to end. args[0] must be a
// path, since execv does not search PATH, and relative paths are taken from cwd because the child
// changes directory first.
int run(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& errFile) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails. _exit ends the child without flushing stdio buffers copied
        // from the parent, which could otherwise print the parent's pending output twice. 127 is
        // the shell's code for a command that was not found.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus its number, as in a shell: signal 11 gives 139. A crash
    // thus fails "exit 0" like an ordinary error code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> opt;
    // Options are read in name and value pairs; a last argument without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
    if (!opt.count("--program") || !opt.count("--script") || !opt.count("--work")) {
        std::fprintf(stderr,
                     "usage: e2e_check --program GLOAMHOLLOW --script FILE --work DIR "
                     "[--assets DIR] [--golden DIR]\n");
        return 2;
    }
    // Made absolute because the child starts in the work directory, where a relative path would
    // point elsewhere.
    fs::path script = fs::absolute(opt["--script"]);
    Checker c;
    c.work = fs::absolute(opt["--work"]);
    c.data = c.work / "data";
    c.goldenDir = opt.count("--golden") ? fs::path(opt["--golden"]) : script.parent_path();
    std::error_code ec;
    // Clears the whole work directory, so a dump or screenshot left by an earlier run cannot
    // satisfy an expectation. Do not point --work at a directory with anything to keep.
    fs::remove_all(c.work, ec);
    fs::create_directories(c.data);

    std::vector<std::pair<int, std::string>> expects;
    std::vector<std::string> flags, seeds;
    std::istringstream lines(readFile(script));
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        std::vector<std::string> w = words(line);
        // The # must stand apart from the keyword: "#expect" is a single word and stays an
        // ordinary comment. The line number is kept for the failure message.
        if (w.size() >= 2 && w[0] == "#" && w[1] == "expect")
            expects.emplace_back(n, line.substr(line.find("expect") + 7));
        else if (w.size() >= 2 && w[0] == "#" && w[1] == "flags")
            flags.insert(flags.end(), w.begin() + 2, w.end());
        else if (w.size() >= 2 && w[0] == "#" && w[1] == "record")
            seeds.insert(seeds.end(), w.begin() + 2, w.end());
    }
    // A record saved before the run, for screens a fresh player cannot reach
    // quickly (power-ups unlocked, a level almost cleared).
    if (!seeds.empty()) {
        engine::SettingsStore store((c.data / "settings.dat").string());
        for (const std::string& s : seeds) {
            size_t eq = s.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "%s: bad record entry '%s' (KEY=VALUE)\n",
                             script.filename().c_str(), s.c_str());
                // Exit code 2 means the check could not be set up; 1 is kept for expectations that
                // failed.
                return 2;
            }
            std::string key = s.substr(0, eq), value = s.substr(eq + 1);
            // The type follows from the spelling: true and false are stored as booleans,
            // everything else as an integer through atoi, so text that is not a number becomes 0.
            if (value == "true" || value == "false")
                store.setBool(key, value == "true");
            else
                store.setInt(key, std::atoi(value.c_str()));
        }
        // Written out and closed before run() starts the program, which gets this same data
        // directory.
        store.flush();
        store.close();
    }
    bool expectsExit = false;
    for (auto& e : expects) expectsExit |= words(e.second).at(0) == "exit";
    // A script that says nothing about the exit code still requires success, so a crash after the
    // last dump is noticed.
    if (!expectsExit) expects.emplace_back(0, "exit 0");

    std::vector<std::string> args = {fs::absolute(opt["--program"]).string(), "--headless",
                                     "--data-dir", c.data.string(), "--clock", "1700000000",
                                     "--script", script.string()};
    if (opt.count("--assets")) args.insert(args.end(), {"--assets", opt["--assets"]});
    args.insert(args.end(), flags.begin(), flags.end());
    c.exitCode = run(args, c.work, c.work / "stderr.txt");
    c.stderrText = readFile(c.work / "stderr.txt");
    // The checks start once the program has ended, when its dumps and log are no longer being
    // written.
    for (auto& [n, e] : expects) c.check(n, e);
    // Texts the script expects in the log or stderr, unquoted as check() does, so that a fault
    // line provoked on purpose does not fail the closing check.
    std::vector<std::string> expectedLines;
    for (auto& [n, e] : expects) {
        std::vector<std::string> w = words(e);
        if (w.size() == 3 && w[1] == "contains" && (w[0] == "log" || w[0] == "stderr"))
            expectedLines.push_back(c.unquote(w[2]));
    }
    c.checkNothingMissing(expectedLines);
    std::printf("%s: %d passed, %d failed\n", script.filename().c_str(), c.passed, c.failed);
    if (c.failed && !c.stderrText.empty())
        std::printf("stderr of the run:\n%s\n", c.stderrText.substr(0, 4000).c_str());
    return c.failed ? 1 : 0;
}
