/*
 * Reads a sprite sheet from property-list XML with pugixml. parseSpriteSheet() finds the root
 * dict, takes the format and texture name from the metadata, and passes the entries of the frames
 * dict to the reader for that format. A fault in the sheet's structure ends the parse with an
 * error, while a bad frame is put on the skipped list with its reason and the rest go on. The
 * frame readers return null on success and a fixed reason text otherwise.
 */
#include "engine/asset/sprite_sheet.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>

namespace engine {

namespace {

// The value element that follows <key>name</key> in a dict, or null.
pugi::xml_node dictGet(pugi::xml_node dict, const char* key) {
    // Keys and values are siblings in one flat run, so the value is found by position after its
    // key. With a duplicate key the first one wins.
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || strcmp(n.name(), "key") != 0) continue;
        if (strcmp(n.child_value(), key) != 0) continue;
        pugi::xml_node v = n.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        return v;
    }
    return {};
}

bool isElement(pugi::xml_node n, const char* name) {
    return n && n.type() == pugi::node_element && strcmp(n.name(), name) == 0;
}

bool finite(float v) { return std::isfinite(v); }

bool readNumber(pugi::xml_node n, float& out) {
    if (!isElement(n, "integer") && !isElement(n, "real")) return false;
    const char* s = n.child_value();
    char* end = nullptr;
    double v = strtod(s, &end);
    while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
    // Text left after the number is an error, so "12px" fails while "12" followed by a line break
    // passes. The size limit also keeps later conversions to int in range.
    if (end == s || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e7) return false;
    out = static_cast<float>(v);
    return true;
}

bool readBool(pugi::xml_node n, bool& out) {
    // The result tells whether a boolean was found; its value goes to out, so a valid <false/>
    // still returns true.
    if (isElement(n, "true")) return out = true, true;
    if (isElement(n, "false")) return out = false, true;
    return false;
}

// Spaces are allowed anywhere in "{a,b}" and "{{x,y},{w,h}}".
std::string withoutSpaces(const char* s) {
    std::string out;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') out += *s;
    return out;
}

bool readPair(pugi::xml_node n, float& a, float& b) {
    if (!isElement(n, "string")) return false;
    std::string s = withoutSpaces(n.child_value());
    // sscanf() sets this only after matching the closing brace. "{1,2" still counts two numbers
    // but leaves -1, and "{1,2}x" stores 5 against a length of 6, so both are rejected.
    int used = -1;
    if (sscanf(s.c_str(), "{%f,%f}%n", &a, &b, &used) != 2 || used != static_cast<int>(s.size()))
        return false;
    // %f also accepts "inf" and "nan", which would upset later arithmetic and comparisons.
    return finite(a) && finite(b);
}

bool readRect(pugi::xml_node n, Rect& r) {
    if (!isElement(n, "string")) return false;
    std::string s = withoutSpaces(n.child_value());
    float x, y, w, h;
    int used = -1;
    if (sscanf(s.c_str(), "{{%f,%f},{%f,%f}}%n", &x, &y, &w, &h, &used) != 4 ||
        used != static_cast<int>(s.size()))
        return false;
    if (!finite(x) || !finite(y) || !finite(w) || !finite(h)) return false;
    // Assigned after all the checks, so a malformed rect leaves r untouched.
    r = Rect(x, y, w, h);
    return true;
}

// Optional keys keep their defaults when absent, but a present key of the
// wrong type spoils the frame.
template <class Fn>
bool optional(pugi::xml_node dict, const char* key, Fn read) {
    pugi::xml_node v = dictGet(dict, key);
    // An absent key counts as success without calling read, which leaves the default the caller
    // has set.
    return !v || read(v);
}

const char* readFormat0(pugi::xml_node d, SheetFrame& f) {
    float x, y, w, h;
    if (!readNumber(dictGet(d, "x"), x) || !readNumber(dictGet(d, "y"), y) ||
        !readNumber(dictGet(d, "width"), w) || !readNumber(dictGet(d, "height"), h))
        return "no x, y, width and height";
    f.rect = Rect(x, y, w, h);
    // The default for sheets that give no original size. It must be set before the optional keys
    // are read, or it would overwrite them.
    f.originalSize = Size(w, h);
    bool ok = optional(d, "offsetX", [&](pugi::xml_node v) { return readNumber(v, f.offset.x); }) &&
              optional(d, "offsetY", [&](pugi::xml_node v) { return readNumber(v, f.offset.y); }) &&
              optional(d, "originalWidth", [&](pugi::xml_node v) { return readNumber(v, f.originalSize.width); }) &&
              optional(d, "originalHeight", [&](pugi::xml_node v) { return readNumber(v, f.originalSize.height); });
    return ok ? nullptr : "a value of the wrong type";
}

const char* readFormat12(pugi::xml_node d, SheetFrame& f) {
    if (!readRect(dictGet(d, "frame"), f.rect)) return "no frame rect";
    // As in format 0, the frame's own size stands in until sourceSize replaces it. A rect of 30 by
    // 50 without that key has an original size of 30 by 50.
    f.originalSize = f.rect.size;
    bool ok = optional(d, "offset", [&](pugi::xml_node v) { return readPair(v, f.offset.x, f.offset.y); }) &&
              optional(d, "rotated", [&](pugi::xml_node v) { return readBool(v, f.rotated); }) &&
              optional(d, "sourceSize", [&](pugi::xml_node v) {
                  return readPair(v, f.originalSize.width, f.originalSize.height);
              });
    return ok ? nullptr : "a value of the wrong type";
}

const char* readFormat3(pugi::xml_node d, SheetFrame& f) {
    if (!readRect(dictGet(d, "textureRect"), f.rect)) return "no textureRect";
    f.originalSize = f.rect.size;
    bool ok = optional(d, "spriteOffset", [&](pugi::xml_node v) { return readPair(v, f.offset.x, f.offset.y); }) &&
              optional(d, "textureRotated", [&](pugi::xml_node v) { return readBool(v, f.rotated); }) &&
              optional(d, "spriteSourceSize", [&](pugi::xml_node v) {
                  return readPair(v, f.originalSize.width, f.originalSize.height);
              });
    if (!ok) return "a value of the wrong type";
    pugi::xml_node aliases = dictGet(d, "aliases");
    // Aliases are lenient, unlike the optional values above: anything but an array is ignored, and
    // empty names are left out.
    if (isElement(aliases, "array"))
        for (pugi::xml_node a = aliases.child("string"); a; a = a.next_sibling("string"))
            if (*a.child_value()) f.aliases.push_back(a.child_value());
    return nullptr;
}

const char* readFrame(int format, pugi::xml_node d, SheetFrame& f) {
    if (!isElement(d, "dict")) return "not a dict";
    // The last branch serves formats 1 and 2, since readMetadata() lets through just the whole
    // numbers 0 to 3.
    const char* error = format == 0 ? readFormat0(d, f) : format == 3 ? readFormat3(d, f) : readFormat12(d, f);
    if (error) return error;
    // Offsets may be negative, sizes may not. The position is not judged here, because that takes
    // the texture's size.
    if (f.rect.size.width < 0 || f.rect.size.height < 0 || f.originalSize.width < 0 ||
        f.originalSize.height < 0)
        return "a negative size";
    return nullptr;
}

bool readMetadata(pugi::xml_node root, SheetData& out, std::string& error) {
    pugi::xml_node meta = dictGet(root, "metadata");
    if (!meta) return true;  // old sheets have none: format 0
    if (!isElement(meta, "dict")) return error = "metadata is not a dict", false;
    pugi::xml_node format = dictGet(meta, "format");
    // Metadata without a format key is treated as format 0, like a sheet without metadata.
    float f = 0;
    // A fraction such as 2.5 is refused here, as the cast to int below would quietly turn it into
    // 2.
    if (format && (!readNumber(format, f) || f != std::floor(f))) return error = "bad format", false;
    if (f < 0 || f > 3) return error = "unsupported format " + std::to_string(static_cast<int>(f)), false;
    out.format = static_cast<int>(f);
    // Tried in order of preference; an empty or non-string value falls through to the next key. If
    // neither serves, the texture stays empty and the sheet cache derives the image name from the
    // sheet's own.
    for (const char* key : {"realTextureFileName", "textureFileName"}) {
        pugi::xml_node v = dictGet(meta, key);
        if (isElement(v, "string") && *v.child_value()) {
            out.texture = v.child_value();
            break;
        }
    }
    return true;
}

}  // namespace

bool parseSpriteSheet(const char* data, size_t size, SheetData& out, std::string& error) {
    pugi::xml_document doc;
    // pugixml parses its own copy, so data need not outlive the call. The nodes below are handles
    // into doc, and what is kept from them is copied into strings.
    pugi::xml_parse_result parsed = doc.load_buffer(data, size);
    if (!parsed) return error = parsed.description(), false;
    pugi::xml_node root = doc.document_element();
    // The plist wrapper is optional: a dict as the document element is accepted as it is.
    if (isElement(root, "plist")) root = root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    if (!isElement(root, "dict")) return error = "not a property list", false;
    if (!readMetadata(root, out, error)) return false;
    pugi::xml_node frames = dictGet(root, "frames");
    if (!isElement(frames, "dict")) return error = "no frames", false;
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        SheetFrame f;
        f.name = k.child_value();
        pugi::xml_node v = k.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        // A key with no element after it leaves v null, which readFrame() reports as "not a dict".
        const char* why = f.name.empty() ? "no name" : readFrame(out.format, v, f);
        if (why)
            out.skipped.push_back("'" + f.name + "': " + why);
        else
            out.frames.push_back(std::move(f));
    }
    // True even if every frame was skipped, so the caller must check whether any usable frame came
    // out.
    return true;
}

}  // namespace engine
