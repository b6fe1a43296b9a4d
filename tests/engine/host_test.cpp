// The host-method registry: lookups by (class, method, signature), and no
// exception ever crosses into the game.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/host/host.h"

using engine::HostRegistry;

namespace {

// Registers lambdas under a class, method and signature, calls them by the same three strings, and
// checks the returned bool, the arguments received and the log. call() gives true when the method
// ran to its end; an unknown key and a throw both give false, but only the throw is logged.
const char kCls[] = "org/gloam/Host";
// A JNI descriptor: one String argument, no result.
const char kSig[] = "(Ljava/lang/String;)V";

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    // The sink captures this fixture, so it must not outlive it.
    void TearDown() override { engine::setLogSink(old_); }
    std::vector<std::string> logs_;
    engine::LogSink old_;
};

TEST_F(HostTest, CallsOnlyTheExactKey) {
    HostRegistry host;
    std::vector<std::vector<std::string>> got;
    host.add(kCls, "logEvent", kSig, [&](const std::vector<std::string>& args) { got.push_back(args); });
    EXPECT_TRUE(host.has(kCls, "logEvent", kSig));
    EXPECT_TRUE(host.call(kCls, "logEvent", kSig, {"Game Start"}));
    EXPECT_EQ(got, (std::vector<std::vector<std::string>>{{"Game Start"}}));
    // Any part of the key wrong: nothing runs, nothing is logged.
    EXPECT_FALSE(host.call("org/gloam/Other", "logEvent", kSig, {"x"}));
    // Differs only in the case of one letter, so names are matched case-sensitively.
    EXPECT_FALSE(host.call(kCls, "logevent", kSig, {"x"}));
    EXPECT_FALSE(host.call(kCls, "logEvent", "()V", {"x"}));
    EXPECT_FALSE(host.has(kCls, "logEvent", "()V"));
    EXPECT_EQ(got.size(), 1u);
    EXPECT_TRUE(logs_.empty());
    host.clear();
    EXPECT_FALSE(host.call(kCls, "logEvent", kSig, {"x"}));
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(HostTest, ThrowingMethodsAreCaughtAndLogged) {
    HostRegistry host;
    host.add(kCls, "share", kSig, [](const std::vector<std::string>&) { throw std::runtime_error("no network"); });
    // An int is not a std::exception: catching it takes a catch-all, and with no what() text the
    // log line ends at "threw".
    host.add(kCls, "open", kSig, [](const std::vector<std::string>&) { throw 42; });
    EXPECT_FALSE(host.call(kCls, "share", kSig, {"text"}));
    EXPECT_FALSE(host.call(kCls, "open", kSig, {"url"}));
    // Stops the test on a wrong count, as the next lines index into the list.
    ASSERT_EQ(logs_.size(), 2u);
    EXPECT_EQ(logs_[0], std::string("host: ") + kCls + ".share" + kSig + " threw: no network");
    EXPECT_EQ(logs_[1], std::string("host: ") + kCls + ".open" + kSig + " threw");
}

TEST_F(HostTest, AMethodMayClearTheRegistryWhileItRuns) {
    HostRegistry host;
    std::string seen;
    host.add(kCls, "once", kSig, [&](const std::vector<std::string>& args) {
        // Drops the registry's own entry for the running lambda. call() therefore has to keep the
        // function alive until it returns, or reading the captured reference to seen would touch
        // freed memory.
        host.clear();
        seen = args.at(0);  // the lambda's own captures must still be alive
    });
    EXPECT_TRUE(host.call(kCls, "once", kSig, {"still here"}));
    EXPECT_EQ(seen, "still here");
    EXPECT_FALSE(host.has(kCls, "once", kSig));
}

}  // namespace
