/*
 * Reads the live scene to tell which screens are up, which buttons can be pressed and where a
 * board cell lies. Nothing is kept between calls, so a result describes only the moment it was
 * asked for. Button rectangles and cell centres are both converted to world space, so callers can
 * compare them directly.
 */
#include "app/probes.h"

#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/shell/Screens.h"

namespace app {

namespace {

void buttonsInto(const engine::Node* n, std::vector<ButtonSpot>& out) {
    // A hidden node hides its whole subtree, so the walk stops here.
    if (!n->isVisible()) return;
    if (auto* menu = dynamic_cast<const engine::Menu*>(n)) {
        if (!menu->isEnabled()) return;
        engine::Affine toWorld = menu->nodeToWorldTransform();
        for (const engine::Node* child : menu->getChildren()) {
            auto* b = dynamic_cast<const engine::ImageButton*>(child);
            if (!b || !b->isVisible() || !b->isEnabled()) continue;
            std::string image = b->frameName().empty() ? b->imageName() : b->frameName();
            // boundingBox() is in the menu's space, hence the menu's transform and not the
            // button's own.
            out.push_back({image, toWorld.applyRect(b->boundingBox())});
        }
        return;
    }
    for (const engine::Node* child : n->getChildren()) buttonsInto(child, out);
}

}  // namespace

std::set<std::string> screensShown() { return gamescreens::shown(); }

const std::vector<std::string>& allScreens() { return gamescreens::all(); }

std::vector<ButtonSpot> visibleButtons() {
    std::vector<ButtonSpot> out;
    if (engine::Scene* scene = engine::Director::get().runningScene()) buttonsInto(scene, out);
    return out;
}

bool cellCentre(int column, int row, engine::Vec2& out) {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    if (!layer) return false;
    engine::Size tile(62, 62);
    // Uses the size of a real tile from row 0 when there is one; 62 by 62 serves an empty row.
    for (int c = 0; c < InGameMainLayer::kColumns; ++c)
        if (Box* b = layer->board[c][0]) tile = b->getContentSize();
    out = layer->convertToWorldSpace(layer->cellPosition(column, row, tile));
    return true;
}

}  // namespace app
