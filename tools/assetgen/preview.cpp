// Mock screens built from the drawn pack at the places the game puts things,
// to judge sizes and overlaps by eye (assetgen --preview DIR). Not shipped.
#include "tools/assetgen/preview.h"

#include <cmath>
#include <cstdio>
#include <vector>
#include "tools/assetgen/paint.h"

namespace assetgen {
namespace {

// Each mock screen is built as a flat list of items, then painted in list order onto a 480 by 800
// canvas and saved as a PNG. Later items cover earlier ones, so an item's position in the list is
// its depth. Screens are plain vectors: a finished one is copied as the base of another and
// extended, so a base must be complete before it is copied. Coordinates are design points with y
// up, and place turns them into cairo's y-down space when it draws. Pictures come from the
// caller's lookup, and one that can't be found is reported and left out.
struct Item {
    char kind;            // 'i' image file, 'f' frame, 't' text, 'w' tile with a Wispling
    std::string name;     // asset name or the text
    double x, y;          // design point of the centre (y up)
    double sx = 1, sy = 1;
    double rot = 0;       // degrees
    // Anchor as a fraction of the picture, from its left edge and from its bottom edge. 0.5, 0.5
    // puts the centre on (x, y); 0, 0 puts the bottom-left corner there. Text items ignore it.
    double ax = 0.5, ay = 0.5;
    double size = 17;     // text size
    unsigned colour = 0xffff00;
};

using Screen = std::vector<Item>;

// The braces fill Item by position, so reordering its fields would silently change what these
// helpers set. One scale goes to both axes; callers that need a stretch, a turn or another anchor
// change the returned item.
Item img(const std::string& n, double x, double y, double s = 1) { return {'i', n, x, y, s, s}; }
Item frm(const std::string& n, double x, double y, double s = 1) { return {'f', n, x, y, s, s}; }
Item txt(const std::string& t, double x, double y, double size, unsigned c = 0xffff00) {
    Item it{'t', t, x, y};
    it.size = size;
    it.colour = c;
    return it;
}

// Draws one item. winH must equal the canvas height, since it is what flips y: with 800, a design
// y of 693 lands 107 pixels below the top edge.
void place(cairo_t* cr, const Item& it, const Lookup& find, double winH) {
    double cx = it.x, cy = winH - it.y;
    // Text leaves early: only its position, size and colour are used, so scale, rotation and
    // anchor have no effect on it.
    if (it.kind == 't') {
        TextStyle st;
        st.size = it.size;
        st.fill = hex(it.colour);
        textCentred(cr, it.name, cx, cy, st);
        return;
    }
    // The surface is only borrowed here: it is read as a source and never destroyed, so the same
    // picture can be placed many times.
    cairo_surface_t* s = find(it.kind == 'i', it.name);
    // A missing picture costs only its own item; the rest of the screen is still drawn and saved.
    if (!s) {
        std::fprintf(stderr, "preview: missing %s\n", it.name.c_str());
        return;
    }
    double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_save(cr);
    // Cairo applies these to the picture in reverse order: it is scaled first, then turned, then
    // moved to the design point. Both scaling and turning therefore pivot on the anchor, and a
    // stretch follows the picture's own axes.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, it.rot * kPi / 180);
    cairo_scale(cr, it.sx, it.sy);
    // Shifts the picture so that its anchor sits at the origin. The 1 - ay converts a fraction
    // measured from the bottom into cairo's offset from the top: for a picture 100 high, ay = 0
    // gives -100, so its bottom edge rests on the point, and ay = 1 gives 0, so it hangs from it.
    cairo_set_source_surface(cr, s, -w * it.ax, -h * (1 - it.ay));
    cairo_paint(cr);
    cairo_restore(cr);
}

// Appends a sample grid of 7 columns by 8 rows with a 62-pixel pitch. Cell centres run from (57,
// 105) at the bottom left to (429, 539) at the top right.
void board(Screen& sc) {
    const char* prefixes[4] = {"char_anim/character4_01.png", "char_anim/character3_01.png",
                               "char_anim/character1_01.png", "char_anim/character2_01.png"};
    // The fixed seed gives the same tiles on every run, so two previews differ only where the art
    // or the layout does.
    Rng rng(5);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 8; ++r) {
            double x = 57 + 62 * c, y = 105 + 62 * r;
            // Special cells skip the rest of the loop body, including the random draw. Adding or
            // removing one therefore shifts the tiles picked for the cells after it. This cell, at
            // (181, 291), stacks two frames, the second on top.
            if (c == 2 && r == 3) { sc.push_back(frm("superpower_blue.png", x, y)); sc.push_back(frm("POWERUPS/b_super.png", x, y)); continue; }
            if (c == 5 && r == 6) { sc.push_back(frm("POWERUPS/bomb.png", x, y)); continue; }
            if (c == 1 && r == 6) { sc.push_back(frm("POWERUPS/timer.png", x, y)); continue; }
            if (c == 4 && r == 1) { sc.push_back(frm("POWERUPS/laneclearx.png", x, y)); continue; }
            // next() stays below 1, so the index is 0 to 3. Cells shown as selected draw a number
            // too, although they don't use it.
            int k = int(rng.next() * 4);
            // Three neighbouring cells in row 4 are shown as a selected run. Each gets a glow
            // pushed first, so that it lies beneath the tile, and a smaller tile of one fixed
            // kind, so that the run matches.
            bool sel = (r == 4 && c >= 3 && c <= 5);
            if (sel) sc.push_back(img("glowNew.png", x, y, 0.7));
            sc.push_back(frm(sel ? prefixes[0] : prefixes[k], x, y, sel ? 0.6 : 1));
        }
}

// Appends the three counters shared by several screens. The numbers come after their plates so
// that they stay readable, each 12 to 16 pixels right of its plate's centre.
void topBar(Screen& sc) {
    sc.push_back(frm("coinsPlus.png", 74, 693));
    sc.push_back(frm("starPlus.png", 247, 693));
    sc.push_back(frm("life.png", 417, 691));
    sc.push_back(txt("12", 89.4, 692.75, 17));
    sc.push_back(txt("2450", 259.4, 692.75, 17));
    sc.push_back(txt("x 7", 429.8, 692.75, 17));
}

// Returns each screen with the name that becomes its file name, so names must be unique or a later
// screen would overwrite an earlier one.
std::vector<std::pair<std::string, Screen>> screens() {
    std::vector<std::pair<std::string, Screen>> out;
    Screen menu = {img("BG.png", 240, 400), img("menu_namechange_bg.png", 240, 400),
                   img("fog.png", 200, 260), frm("play_btn.png", 250, 413), frm("settings_btn_y01.png", 344, 322),
                   frm("inst_btn.png", 147, 319), frm("credits_btn.png", 311, 148),
                   frm("inventory_btn.png", 186, 148), frm("Fb_btn.png", 29, 73), frm("twt_btn.png", 115, 61),
                   frm("shop_btn.png", 439, 55), frm("eye2.png", 62.95, 267.95), frm("eye2.png", 42.45, 122),
                   frm("eye2.png", 425.05, 116.4), img("LIFE_meter_bg.png", 417.5, 657),
                   txt("0", 407, 657, 15, 0), txt("2", 418, 657, 15, 0), txt(":", 427.5, 657, 15, 0),
                   txt("4", 437, 657, 15, 0), txt("7", 448, 657, 15, 0), txt("7", 247.65, 224.9, 17),
                   frm("Pdust_08.png", 308.25, 546.4)};
    // The counters go in before the menu is copied below, so the screens built over the menu
    // inherit them.
    topBar(menu);
    out.push_back({"menu", menu});

    Screen round = {img("ingame_bg.png", 240, 400)};
    board(round);
    Screen hud = {img("character_pumpkin.png", 40, 610), frm("score_bg.png", 71, 695), txt("12480", 61, 695, 24, 0xffffff),
                  frm("pause_btn.png", 433, 690)};
    // With the anchor at the bottom-left corner, the horizontal stretch grows the bar rightwards
    // from x = 43 instead of out from its middle. A frame 10 pixels wide would span 43 to 138.
    Item bar = frm("timer_bar.png", 43, 598);
    bar.ax = 0;
    bar.ay = 0;
    bar.sx = 9.5;
    hud.push_back(bar);
    round.insert(round.end(), hud.begin(), hud.end());
    out.push_back({"round", round});

    // Copied once the board and the HUD are both in, so the effects pushed next cover the whole
    // round.
    Screen insane = round;
    insane.push_back(img("insane_effect1.png", 240, 360));
    insane.push_back(img("insane_effect2.png", 240, 360));
    insane.push_back(frm("go_text.png", 240, 400, 1.3));
    out.push_back({"round_insane", insane});

    Screen pause = round;
    Screen p2 = {img("gamepause_bg.png", 240, 400), frm("eye_blink_screen.png", 240, 546.65),
                 frm("sound_btn.png", 124, 321), frm("menu_btn.png", 115, 192), frm("replay_btn.png", 357, 188),
                 frm("play2btn.png", 345, 324)};
    pause.insert(pause.end(), p2.begin(), p2.end());
    out.push_back({"pause", pause});

    Screen res = round;
    Screen r2 = {img("time-up_bg.png", 240, 400), img("new_lvl_bar_bg copy.png", 249.75, 458.85)};
    // Makes a partly filled bar from 41 copies of one strip, 2 pixels apart, with centres from
    // 172.65 to 252.65. The upper limit of i sets how full the bar looks.
    for (int i = 0; i <= 40; ++i) r2.push_back(img("lvl_bar1p.png", 172.65 + i * 2, 458.85));
    // Kept as a separate list because it has to follow the strips: the level badge and its number
    // sit over the bar's left end.
    Screen r3 = {frm("lvl_text.png", 172.65, 458.85), txt("7", 172.65, 458.85, 17, 0),
                 txt("12480", 229.77, 384.92, 17, 0), txt("Highscore : 20110", 229.77, 344.92, 17, 0x9b6eac),
                 txt("60", 199.85, 278.95, 17, 0x9b6eac), txt("1", 306.95, 278.95, 15, 0x9b6eac),
                 frm("play2btn.png", 346, 197), frm("menu_btn.png", 115, 191), frm("inventory_btn.png", 231, 138),
                 frm("Fshare1_btn.png", 72, 55), frm("twt_btn.png", 157, 45), frm("shop_btn.png", 439, 55),
                 frm("starEff0008.png", 183.95, 480.7)};
    r2.insert(r2.end(), r3.begin(), r3.end());
    topBar(r2);
    res.insert(res.end(), r2.begin(), r2.end());
    out.push_back({"results", res});

    // Stacks on the finished results screen, which itself contains the round, so a change to
    // either shows up here too.
    Screen lvl = res;
    lvl.push_back(img("level_popup.png", 240, 400));
    lvl.push_back(txt("8", 240, 400, 50));
    lvl.push_back(frm("icon0010.png", 150, 487.8));
    out.push_back({"results_levelup", lvl});

    Screen inv = {img("invetory_screen_bg_y01.png", 240, 400), frm("menu_btn.png", 240, 75.95)};
    topBar(inv);
    Screen i2 = {
        frm("inventory/invetory_screen.png", 240, 428.1), frm("inventory/invetory_screen_buy.png", 240, 223.35),
        img("timerForInventory.png", 80.45, 445.3), img("starForInventory.png", 80.45, 240.65, 0.7),
        frm("inventory/timer_text.png", 86.5, 510), frm("inventory/star-removal.png", 122.5, 301.9),
        frm("inventory/invetory_next_btn.png", 395.35, 80.05),
        // top row locked
        img("buy_btn.png", 380.4, 352.15),
        frm("inventory/black01_inventory.png", 217.05, 385.15), frm("inventory/skull_inventory.png", 89.95, 385.15),
        frm("inventory/lock_ico_inventory.png", 424.95, 507.75), frm("inventory/level12_inventory.png", 343.2, 489.95),
        txt("75", 128, 385.55, 15), txt("or", 169.15, 385.55, 14, 0xffffff), txt("37/100", 278.8, 385.55, 15),
        txt("Gives Extra time", 270.35, 438.95, 18),
        // bottom row unlocked
        frm("inventory/use_btn.png", 380.4, 146.35),
        frm("inventory/star_inventory.png", 89.95, 184.6, 1.2), txt("400", 139.15, 183.95, 15),
        txt("Removes Wisplings in star manner", 270.35, 250, 17), txt("and gives huge score bonus", 270.35, 228, 17)};
    inv.insert(inv.end(), i2.begin(), i2.end());
    out.push_back({"inventory", inv});

    Screen store = menu;
    Screen s2 = {img("blackBGStore.png", 240, 400), frm("brick_tab_inactive.png", 128.7, 658.9),
                 frm("life_tab_active.png", 282.55, 658.9), img("shop_bg.png", 235.55, 387.4),
                 img("pack1_life.png", 240, 503), frm("pack2_life.png", 240, 271.8), frm("buy_btn.png", 240, 437),
                 frm("buy_btn.png", 240, 206.15), frm("back_btn.png", 78, 69),
                 txt("10 lives added successfully", 240.65, 398.85, 17)};
    store.insert(store.end(), s2.begin(), s2.end());
    out.push_back({"store", store});

    Screen pop = menu;
    // The star counter is repeated at the position topBar gave it, because the two full-screen
    // pictures before it are drawn over the menu's own copy.
    Screen pp = {img("blackBGStore.png", 240, 400), img("shop_bg.png", 240, 400), frm("starPlus.png", 247, 693),
                 txt("2450", 259.4, 692.75, 15)};
    const char* tiles[4] = {"popup_timer.png", "popup_starlane.png", "popup_16.png", "popup_allclone.png"};
    const char* desc[4] = {"Gives you bonus time.", "Clear your enemies", "Make 16 clones", "Bigg shot one for all"};
    // Heights for the four rows, one table per part: tile, star icon, description, price and
    // button. They are listed instead of computed because the spacing isn't uniform: the tiles
    // step by about 113, while the first two descriptions are 119.65 apart.
    double ty[4] = {564.45, 451.15, 337.85, 224.45}, iy[4] = {541.6, 428.3, 315, 201.6},
           dy[4] = {568.55, 448.9, 334.25, 220.55}, py[4] = {541.45, 428.45, 315.45, 202.4},
           ay[4] = {525.6, 412.6, 299.6, 186.6};
    const char* price[4] = {"350", "400", "500", "600"};
    for (int i = 0; i < 4; ++i) {
        pp.push_back(img(tiles[i], 231, ty[i]));
        pp.push_back(frm("star.png", 153.5, iy[i], 0.8));
        pp.push_back(txt(desc[i], 251.45, dy[i], 14));
        pp.push_back(txt(price[i], 191.15, py[i], 16));
        // Shows three button states in one picture: row 1 is used, row 3 is locked, and rows 0 and
        // 2 can be used.
        if (i == 1) pp.push_back(img("inv_Used.png", 355, ay[i], 0.8));
        else if (i == 3) pp.push_back(frm("inventory/lock_ico_inventory.png", 355, ay[i]));
        else pp.push_back(frm("inv_popup/popup_use_btn.png", 355, ay[i]));
    }
    pp.push_back(frm("play_btn.png", 240, 145.95));
    pp.push_back(frm("star200" "10.png", 187.4, 561.05));
    pop.insert(pop.end(), pp.begin(), pp.end());
    out.push_back({"powerup_popup", pop});

    Screen lifeless = menu;
    Screen ll = {img("blackBGStore.png", 240, 400), img("shop_bg.png", 240, 400),
                 txt("You are LOW on LIVES,", 240, 470, 25, 0xffffff), txt("would you like to", 240, 440, 25, 0xffffff),
                 txt("BUY LIVES?", 240, 410, 25, 0xffffff), frm("vist-store_btn.png", 240, 320),
                 frm("play_btn.png", 240, 170), frm("close_btn.png", 435, 653)};
    lifeless.insert(lifeless.end(), ll.begin(), ll.end());
    out.push_back({"lifeless_popup", lifeless});

    Screen quit = menu;
    Screen q2 = {img("blackBGStore.png", 240, 400), img("game-quit-popup.png", 240, 430.25),
                 img("yes-inactive.png", 90, 297), img("no-active.png", 395, 297)};
    quit.insert(quit.end(), q2.begin(), q2.end());
    out.push_back({"quit", quit});

    Screen set = {img("settings_bg.png", 240, 400), frm("back_btn.png", 78, 69), img("settings_btn.png", 400, 400),
                  img("settings_btn.png", 235, 230), img("settings_btn_ro.png", 235, 230)};
    out.push_back({"settings", set});

    Screen inst = {img("screen_inst_y01.png", 240, 400), frm("back_btn.png", 78, 69), frm("screen1_inst.png", 223, 257.5),
                   frm("arrow1_btn.png", 21, 298), frm("arrow2_btn.png", 448, 298)};
    out.push_back({"instructions", inst});

    Screen cred = {img("credits_bg.png", 240, 400), frm("back_btn.png", 78, 69)};
    // Loads credits_03 to credits_05 with their bottom edges at y = 140, 275 and 410. Because ay
    // is 0, the 1.3 stretch only pushes the top edges up and leaves those lines where they are.
    for (int i = 0; i < 3; ++i) {
        char n[64];
        std::snprintf(n, sizeof n, "credits/credits_%02d.png", i + 3);
        Item it = frm(n, 240, 140 + 135 * i);
        it.ay = 0;
        it.sy = 1.3;
        cred.push_back(it);
    }
    out.push_back({"credits", cred});
    Screen cred2 = {img("credits_bg.png", 240, 400), frm("back_btn.png", 78, 69)};
    Item fin = frm("credits/credits_17.png", 240, 275);
    fin.ay = 0;
    cred2.push_back(fin);
    Item c16 = frm("credits/credits_16.png", 240, 160);
    c16.ay = 0;
    c16.sy = 1.3;
    cred2.push_back(c16);
    out.push_back({"credits_end", cred2});

    Screen howto = {img("howtoplay_popup.png", 240, 400), frm("screen2_inst.png", 240, 330),
                    frm("arrow1_btn.png", 40, 400), frm("arrow2_btn.png", 435, 400), img("skip_btn.png", 240, 108.5)};
    out.push_back({"round_instructions", howto});

    Screen hint = {img("ingame_bg.png", 240, 400), img("blackBGStore.png", 240, 400), img("popup4.png", 240, 400)};
    out.push_back({"round_hint", hint});

    // Spreads nine popups over two contact sheets of up to six.
    for (int page = 0; page < 2; ++page) {
        Screen hints = {img("blackBGStore.png", 240, 400)};
        // The second test ends the last page early: page 0 holds popup1 to popup6, and page 1
        // stops after popup9 with i = 2.
        for (int i = 0; i < 6 && page * 6 + i < 9; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "popup%d.png", page * 6 + i + 1);
            // Two columns at x = 122 and 358, filled left to right, then down in steps of 250. For
            // i = 5 that gives (358, 180).
            hints.push_back(img(n, 122 + (i % 2) * 236, 680 - (i / 2) * 250, 0.58));
        }
        out.push_back({page ? "hints_b" : "hints_a", hints});
    }

    Screen splash = {img("logo-screen.png", 240, 400)};
    out.push_back({"splash", splash});
    return out;
}

}  // namespace

// Writes one PNG per screen into dir, which must already exist, since nothing here creates it.
void writePreviews(const Lookup& find, const std::string& dir) {
    for (auto& [name, items] : screens()) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 480, 800);
        cairo_t* cr = cairo_create(s);
        // Floods the canvas with magenta first, so any area the art leaves uncovered stands out.
        setCol(cr, hex(0xff00ff));
        cairo_paint(cr);
        for (const Item& it : items)
            if (!it.name.empty()) place(cr, it, find, 800);
        // The context goes before the file is written, while the surface lives on through its own
        // reference until it has been saved.
        cairo_destroy(cr);
        std::string path = dir + "/" + name + ".png";
        cairo_surface_write_to_png(s, path.c_str());
        cairo_surface_destroy(s);
    }
}

}  // namespace assetgen
