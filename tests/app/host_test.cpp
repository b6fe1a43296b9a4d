// The desktop host activity: analytics lines, links, the recording host.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "app/host.h"
#include "game/bridge/HostLinks.h"
#include "engine/engine.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty directory of its own and collects log lines in logs_, so that tests can
// check what the host wrote and said.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs running side by side out of each
        // other's files.
        dir_ = fs::temp_directory_path() / ("gloam-host-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The sink captures this fixture, so TearDown has to put the previous one back before the
        // fixture is destroyed.
        previous_ = engine::setLogSink([this](const std::string& l) { logs_.push_back(l); });
    }
    void TearDown() override {
        engine::setLogSink(previous_);
        // The wall clock is shared by the whole process; without this, a time set in one test
        // would carry over into the next.
        engine::WallClock::useRealTime();
        fs::remove_all(dir_);
    }
    std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A fake opener that writes its argument count and arguments to a file;
    // the host waits for it.
    void useFakeOpener(app::DesktopHost& host) {
        host.opener = fakeOpener();
        host.waitForOpener = true;
    }
    // The script writes "$#" first and then one argument per line, so a single argument U leaves
    // "1", then U.
    std::string fakeOpener() {
        fs::path script = dir_ / "opener.sh";
        // The temporary stream closes at the end of the statement, so the script is complete on
        // disk before anything runs it.
        std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '"
                              << (dir_ / "opened.txt").string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }
    fs::path dir_;
    std::vector<std::string> logs_;
    engine::LogSink previous_;
};

}  // namespace

TEST(HostLinks, OnlyHttpAndHttpsAreOpenable) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme matches in either case, but something must follow it, and a space or newline
    // anywhere refuses the link. The entries starting with a dash are ones a command could take
    // for an option.
    const Case cases[] = {
        {"https://gloamhollow.example", true},
        {"http://gloamhollow.example/facebook", true},
        {"HTTPS://GLOAMHOLLOW.EXAMPLE", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"", false},
        {"-https://x.example", false},
        {"--help", false},
        {"https://x.example/a b", false},
        {"https://x.example/\nrm", false},
        {"/usr/bin/xterm", false},
    };
    for (const Case& c : cases) EXPECT_EQ(app::isOpenableLink(c.url), c.ok) << c.url;
}

TEST_F(HostTest, ALinkThatIsNotHttpIsRefusedAndNeverReachesTheOpener) {
    app::DesktopHost host(dir_.string());
    useFakeOpener(host);
    engine::HostRegistry registry;
    host.install(registry);
    // The call returns true because a method is registered under this name and signature. It does
    // not tell whether the link was opened; that shows only in the missing file and the log line.
    EXPECT_TRUE(registry.call(app::kHostClass, "openURL", "(Ljava/lang/String;)V",
                              {"file:///etc/passwd"}));
    EXPECT_FALSE(fs::exists(dir_ / "opened.txt"));
    ASSERT_FALSE(logs_.empty());
    EXPECT_EQ(logs_.back(), "host: refused to open a link that is not http(s): file:///etc/passwd");
}

TEST_F(HostTest, TheLinkReachesTheOpenerAsOneArgumentWithoutAShell) {
    app::DesktopHost host(dir_.string());
    useFakeOpener(host);
    // Each piece of this link means something to a shell: separators, command substitution, a pipe
    // and quotes. ${IFS} stands for white space there, so the link needs no real space, which
    // would get it refused before the opener ran.
    const std::string url = "https://x.example/a;touch${IFS}pwned&b=$(touch${IFS}pwned)|`touch${IFS}pwned`'\"";
    ASSERT_TRUE(host.openLink(url)) << (logs_.empty() ? "" : logs_.back());
    // An exact match shows that the link was neither split nor expanded on its way. The file can
    // be read at once because the host waited for the opener.
    EXPECT_EQ(read(dir_ / "opened.txt"), "1\n" + url + "\n");
    // A relative touch would land in the working directory of whichever process ran it, so both
    // likely places are checked.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(HostTest, AMissingOpenerIsLoggedNotFatal) {
    app::DesktopHost host(dir_.string());
    // Nothing exists at this path, so the start itself fails and openLink reports false.
    host.opener = (dir_ / "no-such-opener").string();
    EXPECT_FALSE(host.openLink("https://gloamhollow.example"));
    ASSERT_FALSE(logs_.empty());
    EXPECT_NE(logs_.back().find("cannot start"), std::string::npos);
}

TEST_F(HostTest, AnalyticsEventsAreAppendedAsJsonLines) {
    // With the clock fixed, the time in each line is known: 1700000000 first, then 1700000002.5
    // after the advance of 2.5 seconds.
    engine::WallClock::set(1700000000);
    app::DesktopHost host(dir_.string());
    engine::HostRegistry registry;
    host.install(registry);
    registry.call(app::kHostClass, "CallFlurryLog", "(Ljava/lang/String;)V", {"Game Started"});
    engine::WallClock::advance(2.5);
    registry.call(app::kHostClass, "CallFlurryLog", "(Ljava/lang/String;)V",
                  {"Level \"3\" Cleared\n"});
    // The quotes and the newline inside the second event come out escaped, which keeps one event
    // to one line of the file. Whole seconds are written without a decimal part.
    EXPECT_EQ(read(dir_ / "analytics.jsonl"),
              "{\"time\":1700000000,\"event\":\"Game Started\"}\n"
              "{\"time\":1700000002.5,\"event\":\"Level \\\"3\\\" Cleared\\n\"}\n");
}

TEST_F(HostTest, EveryBridgeMethodIsRegisteredAndSharesAreLogged) {
    app::DesktopHost host(dir_.string());
    engine::HostRegistry registry;
    host.install(registry);
    // Walks the bridge's own table, so a method added there without a handler in the host fails
    // here by name.
    for (const hostbridge::HostMethod& m : hostbridge::kHostMethods)
        EXPECT_TRUE(registry.has(m.cls, m.method, m.signature)) << m.method;
    EXPECT_TRUE(registry.has("com.quillfen.gloamhollow/Main", "PostOnFacebook",
                             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"));
    EXPECT_TRUE(registry.has("com.quillfen.engine/PlatformActivity", "IsInternetOn",
                             "(Ljava/lang/String;)V"));
    registry.call(app::kHostClass, "PostOnTwitter", "(Ljava/lang/String;)V", {"I just scored 10"});
    ASSERT_FALSE(logs_.empty());
    EXPECT_EQ(logs_.back(), "host: Twitter post (no clipboard): I just scored 10");
}

TEST(RecordingHost, KeepsEveryCallInOrder) {
    app::RecordingHost host;
    engine::HostRegistry registry;
    host.install(registry);
    registry.call(app::kHostClass, "CallFlurryLog", "(Ljava/lang/String;)V", {"Facebook"});
    registry.call(app::kHostClass, "PostOnFacebook",
                  "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {"t", "l", "m"});
    // An assertion rather than an expectation, since the lines below index into the calls.
    ASSERT_EQ(host.calls().size(), 2u);
    EXPECT_EQ(host.calls()[0].method, "CallFlurryLog");
    EXPECT_EQ(host.calls()[1].args, (std::vector<std::string>{"t", "l", "m"}));
    // A wrong signature is no call at all.
    EXPECT_FALSE(registry.call(app::kHostClass, "PostOnFacebook", "(Ljava/lang/String;)V", {"x"}));
    EXPECT_EQ(host.calls().size(), 2u);
}

TEST_F(HostTest, LinksConfOverridesOnlyWithHttpLinks) {
    std::ofstream(dir_ / "links.conf") << "# the game's pages\n"
                                          "web = https://play.gloamhollow.example/\n"
                                          "facebook = file:///etc/passwd\n"
                                          "nonsense\n";
    // Read before loading, so the check below holds whatever the built-in link is.
    std::string facebook = hostLink("facebook");
    app::loadHostLinks(dir_.string());
    EXPECT_EQ(hostLink("web"), "https://play.gloamhollow.example/");
    EXPECT_EQ(hostLink("facebook"), facebook);
    EXPECT_EQ(hostLink("other"), "");
    // Two log lines, as many as there are entries that cannot be used: the file link and the line
    // without an equals sign.
    EXPECT_EQ(logs_.size(), 2u);
    // Links outlive the test, so web is set again rather than left at the address from links.conf.
    setHostLink("web", "https://gloamhollow.example");
}
