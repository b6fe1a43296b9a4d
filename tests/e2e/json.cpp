/*
 * Parses JSON text into a tree of Json values and turns such a tree back into one-line text.
 * parseJson puts a Reader over the caller's string and asks it for one value; value() looks at the
 * first character and hands on to str(), literal() or itself for what lies inside. They all
 * advance the same offset i, and the first failure stores a message and comes back as false
 * through every caller. Text left over after the value is an error as well.
 */
#include "json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

struct Reader {
    const std::string& s;
    size_t i = 0;
    std::string error;
    int depth = 0;

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r')) ++i;
    }
    bool fail(const std::string& m) {
        // Only the first message is kept: when str() fails on a key, value() fails again with
        // "expected a key", and the more exact inner message survives.
        if (error.empty()) error = m + " at offset " + std::to_string(i);
        return false;
    }
    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        // compare() clips its range at the end of the text, so a cut-off word such as "tru"
        // compares unequal instead of being read past the end.
        if (s.compare(i, n, word) != 0) return fail("bad literal");
        i += n;
        return true;
    }
    // Appends cp as one to four bytes, the lead byte holding the top bits and each later byte six
    // more. For 0xE9 the second branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    // Callers check that i is inside the text before calling. On success i stands just past the
    // closing quote.
    bool str(std::string& out) {
        if (s[i] != '"') return fail("expected a string");
        ++i;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) return fail("bad escape");
            char e = s[i++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (i + 4 > s.size()) return fail("bad \\u escape");
                unsigned cp = unsigned(std::strtoul(s.substr(i, 4).c_str(), nullptr, 16));
                i += 4;
                utf8(out, cp);
                break;
            }
            default: out += e; break;
            }
        }
        if (i >= s.size()) return fail("unterminated string");
        ++i;
        return true;
    }
    bool value(Json& v) {
        // The outermost value counts as 1, so 200 nested levels parse and the 201st fails, which
        // bounds the recursion. Early error returns skip the decrement because a failure ends the
        // whole parse.
        if (++depth > 200) return fail("too deep");
        ws();
        if (i >= s.size()) return fail("unexpected end");
        char c = s[i];
        bool ok = true;
        if (c == '{') {
            v.type = Json::Object;
            ++i;
            ws();
            if (i < s.size() && s[i] == '}') {
                ++i;
            } else {
                for (;;) {
                    ws();
                    std::string key;
                    Json item;
                    if (i >= s.size() || !str(key)) return fail("expected a key");
                    ws();
                    if (i >= s.size() || s[i] != ':') return fail("expected ':'");
                    ++i;
                    if (!value(item)) return false;
                    // Duplicate keys are all stored, in text order; Json::member then finds the
                    // first of them.
                    v.members.emplace_back(std::move(key), std::move(item));
                    ws();
                    if (i < s.size() && s[i] == ',') { ++i; continue; }
                    if (i < s.size() && s[i] == '}') { ++i; break; }
                    return fail("expected ',' or '}'");
                }
            }
        } else if (c == '[') {
            v.type = Json::Array;
            ++i;
            ws();
            if (i < s.size() && s[i] == ']') {
                ++i;
            } else {
                for (;;) {
                    Json item;
                    if (!value(item)) return false;
                    v.items.push_back(std::move(item));
                    ws();
                    // After a comma another item must follow: in "[1,]" the next value() meets ']'
                    // and fails with "unexpected character".
                    if (i < s.size() && s[i] == ',') { ++i; continue; }
                    if (i < s.size() && s[i] == ']') { ++i; break; }
                    return fail("expected ',' or ']'");
                }
            }
        } else if (c == '"') {
            v.type = Json::String;
            ok = str(v.string);
        } else if (c == 't') {
            v.type = Json::Bool;
            v.boolean = true;
            ok = literal("true");
        } else if (c == 'f') {
            v.type = Json::Bool;
            ok = literal("false");
        } else if (c == 'n') {
            ok = literal("null");
        } else {
            const char* begin = s.c_str() + i;
            char* end = nullptr;
            v.type = Json::Number;
            v.number = std::strtod(begin, &end);
            // strtod leaves end at begin when it can read no number, which also catches any stray
            // character that starts no other kind of value.
            if (end == begin) return fail("unexpected character");
            i += size_t(end - begin);
        }
        --depth;
        return ok;
    }
};

}  // namespace

bool parseJson(const std::string& text, Json& out, std::string& error) {
    Reader r{text};
    // value() appends to the lists it is given, so leftovers of an earlier parse must go first.
    // After a failure out may hold the part read so far.
    out = Json();
    if (!r.value(out)) {
        error = r.error;
        return false;
    }
    r.ws();
    // For "1 2" the value ends at offset 1, ws() moves to 2, and 2 is not the size 3: trailing
    // text.
    if (r.i != text.size()) {
        error = "trailing text at offset " + std::to_string(r.i);
        return false;
    }
    return true;
}

std::string Json::text() const {
    switch (type) {
    case Null: return "null";
    case Bool: return boolean ? "true" : "false";
    case Number: {
        char buf[40];
        // 17 significant digits are enough to read the same double back. The longest result, with
        // sign, point and exponent, is 24 characters, well within the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", number);
        return buf;
    }
    case String: return "\"" + string + "\"";
    case Array: {
        std::string o = "[";
        for (size_t k = 0; k < items.size(); ++k) o += (k ? "," : "") + items[k].text();
        return o + "]";
    }
    case Object: {
        std::string o = "{";
        for (size_t k = 0; k < members.size(); ++k)
            o += (k ? ",\"" : "\"") + members[k].first + "\":" + members[k].second.text();
        return o + "}";
    }
    }
    return "null";
}

}  // namespace e2e
