// The game's calls into the host activity.
#include <stdexcept>

#include "game/bridge/HostBridge.h"
#include "tests/game/fixture.h"

namespace {

// The recording host belongs to the fixture object, which gtest makes anew for each test, so
// hostCalls() starts empty.
class BridgeTest : public GameFixture {};

struct OneArgCall {
    void (*fn)(const char*);
    const char* cls;
    const char* method;
};

// Function and host method names often differ, so take the pairing from this table:
// DisplayToastJni calls createAdView, for example. Two pairs of functions share one host method
// each, and the last two rows go to the platform class instead of the main one.
const OneArgCall kOneArgCalls[] = {
    {CallFlurryLogJni, hostbridge::kMainClass, "CallFlurryLog"},
    {CallPostOnTwitterJni, hostbridge::kMainClass, "PostOnTwitter"},
    {openURL2JNI, hostbridge::kMainClass, "openURL"},
    {DisplayToastJni, hostbridge::kMainClass, "createAdView"},
    {CallNewActivityJni, hostbridge::kMainClass, "CallAddMobLogVisible"},
    {CallAddMobLogJni2, hostbridge::kMainClass, "CallAddMobLogVisible"},
    {DisplayDialogJni, hostbridge::kMainClass, "CallAddMobLogInvisible"},
    {CallAddMobLogJni1, hostbridge::kMainClass, "CallAddMobLogInvisible"},
    {DisplayValueJni, hostbridge::kMainClass, "twitterCall"},
    {DisplayVideoJni, hostbridge::kPlatformClass, "DisplayVideo"},
    {isInternetConnectionOn, hostbridge::kPlatformClass, "IsInternetOn"},
};

TEST_F(BridgeTest, EachFunctionCallsItsHostMethod) {
    for (const OneArgCall& c : kOneArgCalls) {
        size_t before = hostCalls().size();
        c.fn("Game Started");
        // Must be an assertion that stops the test, since back() on an empty list is undefined.
        // Comparing with the size before the call also catches a function that calls the host
        // twice.
        ASSERT_EQ(hostCalls().size(), before + 1) << c.method;
        const HostCall& call = hostCalls().back();
        EXPECT_EQ(call.cls, c.cls);
        EXPECT_EQ(call.method, c.method);
        EXPECT_EQ(call.signature, "(Ljava/lang/String;)V");
        EXPECT_EQ(call.args, (std::vector<std::string>{"Game Started"}));
    }
}

TEST_F(BridgeTest, ArgumentsReachTheHostInOrder) {
    CallPostOnFacebookJni("Gloamhollow", "https://example.org/g", "I just scored 10 points");
    ASSERT_EQ(hostCalls().size(), 1u);
    EXPECT_EQ(hostCalls()[0].method, "PostOnFacebook");
    // The JNI signature holds one Ljava/lang/String; per argument and ends in V for void, so three
    // strings need three entries.
    EXPECT_EQ(hostCalls()[0].signature, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    EXPECT_EQ(hostCalls()[0].args, (std::vector<std::string>{"Gloamhollow", "https://example.org/g",
                                                             "I just scored 10 points"}));
}

// A null becomes an empty string in its own place and is not dropped, so the arguments after it
// keep their positions.
TEST_F(BridgeTest, NullStringsAreSentEmpty) {
    CallPostOnFacebookJni(nullptr, "link", nullptr);
    CallFlurryLogJni(nullptr);
    ASSERT_EQ(hostCalls().size(), 2u);
    EXPECT_EQ(hostCalls()[0].args, (std::vector<std::string>{"", "link", ""}));
    EXPECT_EQ(hostCalls()[1].args, (std::vector<std::string>{""}));
}

TEST_F(BridgeTest, MissingHostMethodIsANoOp) {
    engine::HostRegistry& host = engine::Director::get().host();
    // Removes the recording methods that SetUp installed, which is why hostCalls() must stay empty
    // below.
    host.clear();
    // The right name under another signature is not the method either.
    host.add(hostbridge::kMainClass, "CallFlurryLog", "()V",
             [](const std::vector<std::string>&) { FAIL() << "wrong signature called"; });
    // The first call finds its name only under the wrong signature; the other two find no entry at
    // all.
    CallFlurryLogJni("Twitter");
    CallPostOnFacebookJni("a", "b", "c");
    DisplayVideoJni("x");
    EXPECT_TRUE(hostCalls().empty());
}

TEST_F(BridgeTest, ThrowingHostMethodNeverReachesTheGame) {
    engine::HostRegistry& host = engine::Director::get().host();
    host.add(hostbridge::kMainClass, "openURL", hostbridge::kOneString,
             [](const std::vector<std::string>&) { throw std::runtime_error("no browser"); });
    EXPECT_NO_THROW(openURL2JNI("https://example.org"));
    // A second call after the throw shows that the bridge still delivers. Only the last record is
    // checked, so the test does not depend on whether the throwing call was recorded.
    CallFlurryLogJni("Credits Clicked");
    ASSERT_FALSE(hostCalls().empty());
    EXPECT_EQ(hostCalls().back().args[0], "Credits Clicked");
}

}  // namespace
