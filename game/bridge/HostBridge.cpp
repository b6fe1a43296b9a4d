/*
 * Forwards C-callable functions to static host methods through one helper, callHost. Each function
 * pairs a class, a method name and a signature with its strings, and the helper packs the strings
 * and makes the call. No state is kept here, so the functions can be called in any order. The
 * number of strings must match the signature, one for kOneString and three for kThreeStrings,
 * since callHost does not compare them.
 */
#include "game/bridge/HostBridge.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/host/host.h"

namespace {

using hostbridge::kMainClass;
using hostbridge::kOneString;
using hostbridge::kPlatformClass;
using hostbridge::kThreeStrings;

// Looks the method up and calls it with the arguments in order; a missing
// method makes the call a no-op, and the registry keeps a throwing one away
// from the game.
void callHost(const char* cls, const char* method, const char* signature,
              std::initializer_list<const char*> args) {
    const engine::HostRegistry& host = engine::Director::get().host();
    // The signature is part of the key, so it must be the same in the check and in the call.
    if (!host.has(cls, method, signature)) return;
    std::vector<std::string> strings;
    strings.reserve(args.size());
    // A std::string cannot be built from a null pointer. The empty string also keeps the slot, so
    // later arguments do not shift.
    for (const char* arg : args) strings.emplace_back(arg ? arg : "");
    host.call(cls, method, signature, strings);
}

}  // namespace

extern "C" {

void CallFlurryLogJni(const char* event) {
    callHost(kMainClass, "CallFlurryLog", kOneString, {event});
}

void CallPostOnFacebookJni(const char* title, const char* link, const char* message) {
    callHost(kMainClass, "PostOnFacebook", kThreeStrings, {title, link, message});
}

void CallPostOnTwitterJni(const char* message) {
    callHost(kMainClass, "PostOnTwitter", kOneString, {message});
}

void openURL2JNI(const char* link) { callHost(kMainClass, "openURL", kOneString, {link}); }

void DisplayToastJni(const char* text) {
    callHost(kMainClass, "createAdView", kOneString, {text});
}

// Reaches the same host method as CallAddMobLogJni2, so a rename has to cover both and
// kHostMethods.
void CallNewActivityJni(const char* text) {
    callHost(kMainClass, "CallAddMobLogVisible", kOneString, {text});
}

void CallAddMobLogJni2(const char* text) {
    callHost(kMainClass, "CallAddMobLogVisible", kOneString, {text});
}

void DisplayDialogJni(const char* text) {
    callHost(kMainClass, "CallAddMobLogInvisible", kOneString, {text});
}

void CallAddMobLogJni1(const char* text) {
    callHost(kMainClass, "CallAddMobLogInvisible", kOneString, {text});
}

void DisplayValueJni(const char* text) {
    callHost(kMainClass, "twitterCall", kOneString, {text});
}

void DisplayVideoJni(const char* text) {
    callHost(kPlatformClass, "DisplayVideo", kOneString, {text});
}

void isInternetConnectionOn(const char* text) {
    callHost(kPlatformClass, "IsInternetOn", kOneString, {text});
}

}  // extern "C"
