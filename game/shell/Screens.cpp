/*
 * Finds out what is on show by walking the running scene's node tree afresh on each query, and
 * keeps a separate ranked list of names that registrations fill. One recursive walk serves both
 * queries: it collects class and popup names, or it tallies nodes per class. The list does not
 * depend on the scene, so it can be read with nothing running.
 */
#include "game/shell/Screens.h"

#include "game/shell/GameScene.h"

#include <algorithm>

namespace gamescreens {

namespace {

// Either output may be null, and that half of the work is then skipped.
void walk(const engine::Node* n, std::set<std::string>* names, std::map<std::string, int>* counts) {
    if (auto* screen = dynamic_cast<const GameScreen*>(n)) {
        if (names) {
            names->insert(n->className());
            screen->popupsShown(*names);
        }
        if (counts) ++(*counts)[n->className()];
    }
    for (const engine::Node* child : n->getChildren()) walk(child, names, counts);
}

}  // namespace

std::set<std::string> shown() {
    std::set<std::string> out;
    engine::Scene* scene = engine::Director::get().runningScene();
    if (!scene) return out;
    if (GameScene* game = GameScene::sharedScene(); game && game->splashShown()) out.insert("Splash");
    walk(scene, &out, nullptr);
    return out;
}

std::map<std::string, int> counts() {
    std::map<std::string, int> out;
    if (engine::Scene* scene = engine::Director::get().runningScene()) walk(scene, nullptr, &out);
    return out;
}

namespace {

struct Entry {
    int rank;
    std::string name;
    bool operator<(const Entry& o) const { return rank != o.rank ? rank < o.rank : name < o.name; }
};

// Filled while the program starts, before anything asks; built on first use,
// as the files' registrations run in no fixed order.
struct List {
    std::vector<Entry> entries;
    std::vector<std::string> names;
};

List& list() {
    static List l;
    return l;
}

}  // namespace

void enlist(const std::string& name, int rank) {
    List& l = list();
    // A repeated name keeps the rank it was first given.
    for (const Entry& e : l.entries)
        if (e.name == name) return;
    Entry entry{rank, name};
    auto at = std::upper_bound(l.entries.begin(), l.entries.end(), entry);
    // Both vectors share one order, so the offset goes into names before the insert into entries
    // invalidates `at`.
    l.names.insert(l.names.begin() + (at - l.entries.begin()), name);
    l.entries.insert(at, entry);
}

const std::vector<std::string>& all() { return list().names; }

}  // namespace gamescreens
