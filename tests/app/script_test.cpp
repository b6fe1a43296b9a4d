// The headless script parser: what each command becomes, and the errors with
// their line numbers.
#include <gtest/gtest.h>
#include "app/script.h"

using app::Command;
using Kind = app::Command::Kind;

// Runs one script through the parser and checks the kinds in order first, then the arguments of
// chosen commands by index. Comments and blank lines yield no command, so the 17 lines give 15
// commands.
TEST(Script, ParsesEveryCommand) {
    const char* text =
        "# a comment line\n"
        "\n"
        "wait 3.5   # trailing comment\n"
        "tap 240 400\n"
        "drag 10 20 30 40 50 60\n"
        "down 1 2\n"
        "move 3.25 -4\n"
        "up 5 6\n"
        "back\n"
        "background\n"
        "foreground\n"
        "clock +180\n"
        "clock -60\n"
        "clock =1700000000\n"
        "shot out dir/menu.png\n"
        "dump dump.json\n"
        "\tquit\r\n";
    std::vector<Command> cmds;
    std::string error;
    // A failed parse ends the test here, before the indexing below could reach into an empty
    // vector.
    ASSERT_TRUE(app::parseScript(text, cmds, error)) << error;
    std::vector<Kind> kinds;
    for (auto& c : cmds) kinds.push_back(c.kind);
    // Both signed clock forms become ClockAdd, with the sign carried in value; only the "=" form
    // becomes ClockSet.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Wait, Kind::Tap, Kind::Drag, Kind::Down, Kind::Move,
                                        Kind::Up, Kind::Back, Kind::Background, Kind::Foreground,
                                        Kind::ClockAdd, Kind::ClockAdd, Kind::ClockSet, Kind::Shot,
                                        Kind::Dump, Kind::Quit}));
    EXPECT_EQ(cmds[0].line, 3);
    EXPECT_DOUBLE_EQ(cmds[0].value, 3.5);
    // Six numbers pair up into three points. The size is asserted because points[2] is read next.
    ASSERT_EQ(cmds[2].points.size(), 3u);
    EXPECT_EQ(cmds[2].points[2], engine::Vec2(50, 60));
    // 3.25 has an exact binary form, so comparing floats for equality is sound here.
    EXPECT_EQ(cmds[4].points[0], engine::Vec2(3.25f, -4));
    EXPECT_DOUBLE_EQ(cmds[9].value, 180);
    EXPECT_DOUBLE_EQ(cmds[10].value, -60);
    EXPECT_DOUBLE_EQ(cmds[11].value, 1700000000);
    // The path runs to the end of the line, so a space inside it is kept rather than splitting it
    // in two.
    EXPECT_EQ(cmds[12].path, "out dir/menu.png");
    // The leading tab and the carriage return before the newline are both dropped, so scripts with
    // Windows line endings parse too.
    EXPECT_EQ(cmds[14].line, 17);
}

// Several names share one Key: enter, space and pad a all give Press, while escape, backspace and
// pad b give Back. The kind tells a full press from a lone down or up, and pad commands use the
// same kinds as key commands, so nothing in these fields tells the two devices apart.
TEST(Script, KeysAndPadButtonsByName) {
    using engine::Key;
    const char* text =
        "key up\nkey down\nkey left\nkey right\nkey tab\nkey backtab\nkey enter\nkey space\n"
        "key escape\nkey backspace\nkeydown space\nkeyup space\n"
        "pad a\npad b\npad start\npad dpup\npad dpdown\npad dpleft\npad dpright\npaddown a\npadup a\n";
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(app::parseScript(text, cmds, error)) << error;
    std::vector<Key> keys;
    std::vector<Kind> kinds;
    for (auto& c : cmds) {
        keys.push_back(c.key);
        kinds.push_back(c.kind);
    }
    EXPECT_EQ(keys, (std::vector<Key>{Key::Up, Key::Down, Key::Left, Key::Right, Key::Next, Key::Previous,
                                      Key::Press, Key::Press, Key::Back, Key::Back, Key::Press, Key::Press,
                                      Key::Press, Key::Back, Key::Start, Key::Up, Key::Down, Key::Left,
                                      Key::Right, Key::Press, Key::Press}));
    // The indexes follow the script's order: ten key lines fill 0 to 9, keydown and keyup are 10
    // and 11, seven pad lines fill 12 to 18, and paddown and padup are 19 and 20.
    EXPECT_EQ(kinds[0], Kind::Key);
    EXPECT_EQ(kinds[10], Kind::KeyDown);
    EXPECT_EQ(kinds[11], Kind::KeyUp);
    EXPECT_EQ(kinds[19], Kind::KeyDown);
    EXPECT_EQ(kinds[20], Kind::KeyUp);
}

// Steps are sixtieths of a second, so 3 seconds make 180.
TEST(Script, WaitRoundsToWholeSteps) {
    EXPECT_EQ(app::waitSteps(0), 0);
    EXPECT_EQ(app::waitSteps(1), 60);
    EXPECT_EQ(app::waitSteps(3.0), 180);
    EXPECT_EQ(app::waitSteps(0.025), 2);        // 1.5 steps rounds up
    // Seven sixtieths has no exact double, so the product may land slightly off 7; rounding to
    // nearest absorbs that, where cutting off could give 6.
    EXPECT_EQ(app::waitSteps(7.0 / 60.0), 7);
    EXPECT_EQ(app::waitSteps(180), 10800);
}

// What a recording starts with (the saved record) and a touch lost to the
// background.
TEST(Script, RecordLinesAndCancelledTouches) {
    std::vector<Command> cmds;
    std::string error;
    ASSERT_TRUE(app::parseScript("# header\nrecord GameRounds=8 StartTime=4102444800\n"
                                 "record InfiniteLife=true Life=-2\nrecord\nwait 1\ncancel 57 105\n",
                                 cmds, error))
        << error;
    // The header comment yields nothing, while the bare "record" still counts: three records, a
    // wait and a cancel.
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].kind, Kind::Record);
    ASSERT_EQ(cmds[0].record.size(), 2u);
    EXPECT_EQ(cmds[0].record[1].key, "StartTime");
    // This value is above 2147483647, so it would not survive a signed 32-bit field.
    EXPECT_EQ(cmds[0].record[1].number, 4102444800LL);
    EXPECT_FALSE(cmds[0].record[1].isBool);
    // A boolean is stored as number 1 with isBool set, which keeps "true" distinct from a plain 1.
    EXPECT_TRUE(cmds[1].record[0].isBool);
    EXPECT_EQ(cmds[1].record[0].number, 1);
    EXPECT_EQ(cmds[1].record[1].number, -2);
    // A record with no pairs is valid and gives an empty list, unlike a wait or tap without
    // arguments.
    EXPECT_TRUE(cmds[2].record.empty());
    EXPECT_EQ(cmds[4].kind, Kind::Cancel);
    EXPECT_EQ(cmds[4].points[0], engine::Vec2(57, 105));
}

// Each text must fail with exactly this message, so changing the parser's wording means changing
// the table. Names are case-sensitive, and keys and pad buttons have separate sets: "key a" and
// "pad up" both fail although "pad a" and "key up" work.
TEST(Script, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Numbers must be plain finite decimals: nan, inf and 0x10 are refused, though strtod would
    // accept all three. 1e9 does parse and fails only on range, a week being 604800 seconds. In
    // the last case the record is well formed but follows a wait; records may only follow other
    // records.
    const Case cases[] = {
        {"jump 1 2", "script:1: unknown command 'jump'"},
        {"wait 1\n\nwait", "script:3: wait needs SECONDS"},
        {"wait abc", "script:1: bad number 'abc'"},
        {"wait -1", "script:1: wait cannot go back in time"},
        {"wait 1e9", "script:1: wait is longer than a week"},
        {"wait nan", "script:1: bad number 'nan'"},
        {"wait inf", "script:1: bad number 'inf'"},
        {"wait 0x10", "script:1: bad number '0x10'"},
        {"wait 1 2", "script:1: wait needs SECONDS"},
        {"# ok\ntap 10", "script:2: tap needs X Y"},
        {"tap 10 20 30", "script:1: tap needs X Y"},
        {"tap 10 y", "script:1: bad number 'y'"},
        {"down 1", "script:1: down needs X Y"},
        {"move", "script:1: move needs X Y"},
        {"up 1 2 3", "script:1: up needs X Y"},
        {"drag 1 2", "script:1: drag needs at least two points X Y"},
        {"key", "script:1: key needs a key"},
        {"keydown enter space", "script:1: keydown needs a key"},
        {"key a", "script:1: unknown key 'a'"},
        {"keyup Enter", "script:1: unknown key 'Enter'"},
        {"pad up", "script:1: unknown button 'up'"},
        {"padup", "script:1: padup needs a button"},
        {"drag 1 2 3", "script:1: drag needs at least two points X Y"},
        {"drag 1 2 3 4 5", "script:1: drag needs at least two points X Y"},
        {"back now", "script:1: back takes no arguments"},
        {"quit 0", "script:1: quit takes no arguments"},
        {"clock", "script:1: clock needs +SECONDS, -SECONDS or =EPOCH"},
        {"clock 60", "script:1: clock needs +SECONDS, -SECONDS or =EPOCH"},
        {"clock +x", "script:1: bad number '+x'"},
        {"clock =", "script:1: bad epoch '='"},
        {"clock =-5", "script:1: bad epoch '=-5'"},
        {"shot", "script:1: shot needs FILE.png"},
        {"dump   # nothing", "script:1: dump needs FILE.json"},
        {"wait 1\nTap 1 2", "script:2: unknown command 'Tap'"},
        {"cancel 1", "script:1: cancel needs X Y"},
        {"volume 0.5", "script:1: volume needs MUSIC EFFECTS"},
        {"volume 0.5 2", "script:1: a volume is from 0 to 1, not 2"},
        {"record Life", "script:1: record needs KEY=VALUE, not 'Life'"},
        {"record =3", "script:1: record needs KEY=VALUE, not '=3'"},
        {"record Life=", "script:1: bad value '' for Life"},
        {"record Life=3x", "script:1: bad value '3x' for Life"},
        {"record Sound=True", "script:1: bad value 'True' for Sound"},
        {"record Life=3\nwait 1\nrecord Life=4", "script:3: record must come before every other command"},
    };
    for (const Case& c : cases) {
        std::vector<Command> cmds;
        std::string error;
        EXPECT_FALSE(app::parseScript(c.text, cmds, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(cmds.empty()) << c.text;
    }
}

TEST(Script, NulByteInTheMiddleIsCaught) {
    // The length is given because the constructor would otherwise stop at the NUL: 7 bytes for the
    // first line, 8 for the second with its NUL and newline, 5 for quit. Cut off there, the text
    // would be two valid waits and parse without error.
    std::string text("wait 1\nwait 2\0\nquit\n", 20);
    std::vector<Command> cmds;
    std::string error;
    EXPECT_FALSE(app::parseScript(text, cmds, error));
    EXPECT_EQ(error, "script:2: unexpected NUL byte");
}

TEST(Script, EmptyAndCommentOnlyScriptsAreFine) {
    std::vector<Command> cmds;
    std::string error;
    EXPECT_TRUE(app::parseScript("", cmds, error));
    // A line of spaces counts as blank, and "#" starts a comment with no space after it. Having no
    // commands is a success, so callers must expect an empty list.
    EXPECT_TRUE(app::parseScript("# nothing\n   \n#x\n", cmds, error));
    EXPECT_TRUE(cmds.empty());
}
