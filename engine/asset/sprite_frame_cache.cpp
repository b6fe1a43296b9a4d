/*
 * Turns sprite sheets into named frames that refer to cached textures. A sheet is read through
 * Files, parsed by parseSpriteSheet() and matched to its image in TextureCache; frames that fit
 * the image are then stored under their names and aliases, where frame() finds them without file
 * access. Sheets that loaded and sheets that failed are both remembered until clear(), so asking
 * for one again does not read it again.
 */
#include "engine/asset/asset.h"
#include "engine/asset/sprite_sheet.h"

namespace engine {

namespace {

std::string folderOf(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

std::string siblingImage(const std::string& plist) {
    size_t slash = plist.rfind('/');
    size_t dot = plist.rfind('.');
    // A dot before the last slash belongs to a folder, so "v1.2/hero" becomes "v1.2/hero.png" and
    // not "v1.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

// A rotated frame occupies its height across and its width down.
bool insideTexture(const SheetFrame& f, const Texture& t) {
    float w = f.rotated ? f.rect.size.height : f.rect.size.width;
    float h = f.rotated ? f.rect.size.width : f.rect.size.height;
    // Touching the far edge is allowed: x = 90 with a width of 10 fits a texture 100 points wide,
    // a width of 11 does not.
    return f.rect.origin.x >= 0 && f.rect.origin.y >= 0 && f.rect.origin.x + w <= t.pointWidth() &&
           f.rect.origin.y + h <= t.pointHeight();
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::get() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (sheets_.count(plist)) return true;
    if (badSheets_.count(plist)) return false;
    if (!loadSheet(plist)) {
        badSheets_.insert(plist);
        return false;
    }
    sheets_.insert(plist);
    return true;
}

bool SpriteFrameCache::loadSheet(const std::string& plist) {
    std::vector<uint8_t> bytes;
    if (!Files::get().readFile(plist, bytes)) {
        log("asset: missing sprite sheet '%s'", plist.c_str());
        return false;
    }
    SheetData sheet;
    std::string error;
    if (!parseSpriteSheet(reinterpret_cast<const char*>(bytes.data()), bytes.size(), sheet, error)) {
        log("asset: bad sprite sheet '%s': %s", plist.c_str(), error.c_str());
        return false;
    }
    // Checked before the folder is put in front, because "ui/" + "/x.png" no longer begins with a
    // slash and would pass the check.
    if (!sheet.texture.empty() && !Files::isSafeName(sheet.texture)) {
        log("asset: bad sprite sheet '%s': refused texture name '%s'", plist.c_str(), sheet.texture.c_str());
        return false;
    }
    std::string image = sheet.texture.empty() ? siblingImage(plist) : folderOf(plist) + sheet.texture;
    // Fetched before any frame is stored, so a sheet without its image leaves the known frames as
    // they were.
    Texture* texture = TextureCache::get().image(image);
    if (!texture) {
        log("asset: bad sprite sheet '%s': no texture '%s'", plist.c_str(), image.c_str());
        return false;
    }
    for (const std::string& why : sheet.skipped)
        log("asset: sprite sheet '%s' skips frame %s", plist.c_str(), why.c_str());
    int added = 0;
    for (const SheetFrame& f : sheet.frames) {
        if (!insideTexture(f, *texture)) {
            log("asset: sprite sheet '%s' skips frame '%s': outside its texture", plist.c_str(), f.name.c_str());
            continue;
        }
        store(f.name, f, texture);
        for (const std::string& alias : f.aliases) store(alias, f, texture);
        ++added;
    }
    if (added == 0) log("asset: bad sprite sheet '%s': no usable frame", plist.c_str());
    return added > 0;
}

// A frame already known is updated in place: sprites and animations keep
// pointers to frames for the life of the process.
void SpriteFrameCache::store(const std::string& name, const SheetFrame& f, Texture* texture) {
    // For a new name this creates a null entry, which the next line fills, so frame() can hand out
    // what it finds without a null check.
    std::unique_ptr<SpriteFrame>& slot = frames_[name];
    if (!slot) slot = std::make_unique<SpriteFrame>();
    slot->name = name;
    slot->texture = texture;
    slot->rect = f.rect;
    slot->rotated = f.rotated;
    slot->offset = f.offset;
    slot->originalSize = f.originalSize;
    missing_.erase(name);
}

const SpriteFrame* SpriteFrameCache::frame(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    if (missing_.insert(name).second) log("asset: missing frame '%s'", name.c_str());
    return nullptr;
}

void SpriteFrameCache::clear() {
    frames_.clear();
    // Must be emptied together with the frames, or addSpriteFramesWithFile() would report success
    // for a sheet whose frames are gone.
    sheets_.clear();
    badSheets_.clear();
    missing_.clear();
}

}  // namespace engine
