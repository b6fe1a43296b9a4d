// Writing the state dump.
#include "app/dump.h"

#include <fstream>
#include "app/json.h"
#include "engine/engine.h"
#include "game/shell/Describe.h"

namespace app {

namespace {

// Collects named fields as the members of one JSON object.
class JsonFields : public engine::FieldSink {
public:
    // Each field type turns its value into JSON text before add() sees it. Numbers and booleans go
    // out bare, and only strings pass through jsonString().
    void fieldInt(const char* name, long long v) override { add(name, std::to_string(v)); }
    void fieldFloat(const char* name, double v) override { add(name, jsonNumber(v)); }
    void fieldBool(const char* name, bool v) override { add(name, v ? "true" : "false"); }
    void fieldString(const char* name, const std::string& v) override { add(name, jsonString(v)); }
    std::string object() const { return "{" + body_ + "}"; }

private:
    // Expects value to be JSON already and quotes only the name. Members keep the order of the
    // calls: an int a of 1 and then a bool b of true give {"a": 1, "b": true}.
    void add(const char* name, const std::string& value) {
        if (!body_.empty()) body_ += ", ";
        body_ += jsonString(name) + ": " + value;
    }
    std::string body_;
};

// Writes a node and then its children, depth first and in list order. n must not be null. depth
// serves only the indentation, and the caller has already indented the opening brace.
void describeInto(const engine::Node* n, std::string& out, int depth) {
    std::string pad(size_t(depth) * 2, ' ');
    out += "{\"class\": " + jsonString(n->className());
    out += ", \"tag\": " + std::to_string(n->getTag());
    out += ", \"z\": " + std::to_string(n->getZOrder());
    out += ", \"x\": " + jsonFloat(n->getPositionX());
    out += ", \"y\": " + jsonFloat(n->getPositionY());
    out += ", \"anchorX\": " + jsonFloat(n->getAnchorPoint().x);
    out += ", \"anchorY\": " + jsonFloat(n->getAnchorPoint().y);
    out += ", \"scaleX\": " + jsonFloat(n->getScaleX());
    out += ", \"scaleY\": " + jsonFloat(n->getScaleY());
    out += ", \"rotation\": " + jsonFloat(n->getRotation());
    out += ", \"opacity\": " + std::to_string(n->getOpacity());
    out += std::string(", \"visible\": ") + (n->isVisible() ? "true" : "false");
    out += ", \"width\": " + jsonFloat(n->getContentSize().width);
    out += ", \"height\": " + jsonFloat(n->getContentSize().height);
    // Image and frame are left out when empty. Text goes by hasText() instead, so a label with an
    // empty string still shows "text": "".
    if (std::string image = n->imageName(); !image.empty()) out += ", \"image\": " + jsonString(image);
    if (std::string frame = n->frameName(); !frame.empty()) out += ", \"frame\": " + jsonString(frame);
    if (n->hasText()) out += ", \"text\": " + jsonString(n->text());
    out += ", \"children\": [";
    const auto& children = n->getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        // The comma goes before each child but the first, which leaves none trailing after the
        // last.
        out += i ? ",\n" : "\n";
        out += pad + "  ";
        describeInto(children[i], out, depth + 1);
    }
    // A node without children keeps its brackets together as [] on one line.
    if (!children.empty()) out += "\n" + pad;
    out += "]}";
}

// An array of columns, each an array of rows, so the entry [c][r] is the cell board[c][r]. The
// whole value is null when gamedump::board() reports no board. The 7 and 9 of the loops must match
// the array handed to it.
std::string boardJson() {
    gamedump::Cell cells[7][9];
    if (!gamedump::board(cells)) return "null";
    std::string out = "[";
    for (int c = 0; c < 7; ++c) {
        out += c ? ",\n  [" : "\n  [";
        for (int r = 0; r < 9; ++r) {
            const gamedump::Cell& k = cells[c][r];
            if (r) out += ", ";
            // An empty cell is written as null and not skipped, so the position in the column
            // still gives the row.
            if (!k.present) {
                out += "null";
                continue;
            }
            out += "{\"kind\": " + std::to_string(k.kind) + ", \"powerType\": " +
                   std::to_string(k.powerType) + ", \"x\": " + jsonFloat(k.x) + ", \"y\": " +
                   jsonFloat(k.y) + ", \"visible\": " + (k.visible ? "true" : "false") +
                   ", \"scale\": " + jsonFloat(k.scale) + "}";
        }
        out += "]";
    }
    return out + "\n]";
}

// A null recorder and one without calls both give [], so a reader cannot tell them apart.
std::string audioJson(const engine::RecordingAudio* audio) {
    std::string out = "[";
    if (audio) {
        const auto& calls = audio->calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            out += i ? ",\n  " : "\n  ";
            out += "{\"call\": " + jsonString(calls[i].call) + ", \"name\": " +
                   jsonString(calls[i].name) + ", \"value\": " + jsonFloat(calls[i].value) + "}";
        }
        if (!calls.empty()) out += "\n";
    }
    return out + "]";
}

// Built like the audio list, with one object per call. The arguments form a nested array of
// strings, which is [] for a call without any.
std::string hostJson(const RecordingHost* host) {
    std::string out = "[";
    if (host) {
        const auto& calls = host->calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            out += i ? ",\n  " : "\n  ";
            out += "{\"class\": " + jsonString(calls[i].cls) + ", \"method\": " +
                   jsonString(calls[i].method) + ", \"args\": [";
            for (size_t a = 0; a < calls[i].args.size(); ++a)
                out += (a ? ", " : "") + jsonString(calls[i].args[a]);
            out += "]}";
        }
        if (!calls.empty()) out += "\n";
    }
    return out + "]";
}

// Where the keyboard's focus ring is: null while it is hidden.
std::string focusJson() {
    engine::Node* f = engine::Director::get().input().focus().focused();
    if (!f) return "null";
    engine::Size s = f->getContentSize();
    // Takes the middle of the node in its own space, (50, 20) for a size of 100 by 40, and
    // converts it to world coordinates so that the parents' positions and scales are counted in.
    engine::Vec2 c = f->convertToWorldSpace({s.width / 2, s.height / 2});
    return "{\"class\": " + jsonString(f->className()) + ", \"image\": " + jsonString(f->imageName()) +
           ", \"frame\": " + jsonString(f->frameName()) + ", \"x\": " + jsonFloat(c.x) +
           ", \"y\": " + jsonFloat(c.y) + "}";
}

}  // namespace

// The entry point to describeInto(): it handles the null that stateDump() passes when there is no
// root, and starts at depth 0.
std::string describeNode(const engine::Node* node) {
    if (!node) return "null";
    std::string out;
    describeInto(node, out, 0);
    return out;
}

// Gathers the fields from the running game first and then writes the sections in a fixed order.
// Only the two call lists come from the arguments; the rest is read from the director, the wall
// clock and gamedump.
std::string stateDump(const engine::RecordingAudio* audio, const RecordingHost* host) {
    engine::Director& d = engine::Director::get();
    JsonFields record, round, layer;
    gamedump::record(record);
    gamedump::round(round);
    // The result decides between the collected fields and null, so a missing layer differs from
    // one that has no fields. The record and the round are written in any case.
    bool hasLayer = gamedump::layer(layer);
    engine::Scene* scene = d.runningScene();
    // The tree starts at the scene's first child, not at the scene. With no scene, or an empty
    // one, the dump holds null.
    const engine::Node* root =
        scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;

    std::string out = "{\n";
    out += "\"time\": " + jsonNumber(d.time()) + ",\n";
    out += "\"clock\": " + jsonNumber(engine::WallClock::now()) + ",\n";
    out += "\"record\": " + record.object() + ",\n";
    out += "\"round\": " + round.object() + ",\n";
    // The explicit std::string gives both branches of the choice the same type.
    out += "\"layer\": " + (hasLayer ? layer.object() : std::string("null")) + ",\n";
    out += "\"board\": " + boardJson() + ",\n";
    out += "\"focus\": " + focusJson() + ",\n";
    out += "\"scene\": " + describeNode(root) + ",\n";
    out += "\"audio\": " + audioJson(audio) + ",\n";
    out += "\"host\": " + hostJson(host) + "\n";
    return out + "}\n";
}

// Replaces an existing file, and binary mode keeps line ends as they are. The folder must already
// exist, since none is created here.
bool writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed before the test, because a full disk may show only when the buffered text is written
    // out.
    out.flush();
    return bool(out);
}

}  // namespace app
