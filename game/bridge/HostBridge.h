// The game's calls into the host activity: analytics events, social posts,
// links. Each call looks its static method up in the director's host registry
// and returns at once when the host has no such method. Fire-and-forget:
// nothing comes back, and a null string is sent as "".
#pragma once

extern "C" {
void CallFlurryLogJni(const char* event);
void CallPostOnFacebookJni(const char* title, const char* link, const char* message);
void CallPostOnTwitterJni(const char* message);
void openURL2JNI(const char* link);
void DisplayToastJni(const char* text);
void CallNewActivityJni(const char* text);
void CallAddMobLogJni2(const char* text);
void DisplayDialogJni(const char* text);
void CallAddMobLogJni1(const char* text);
void DisplayValueJni(const char* text);
void DisplayVideoJni(const char* text);
void isInternetConnectionOn(const char* text);
}

namespace hostbridge {

// The app's own activity, and the platform's activity class.
inline constexpr const char* kMainClass = "com.quillfen.gloamhollow/Main";
inline constexpr const char* kPlatformClass = "com.quillfen.engine/PlatformActivity";
inline constexpr const char* kOneString = "(Ljava/lang/String;)V";
inline constexpr const char* kThreeStrings =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

struct HostMethod {
    const char* cls;
    const char* method;
    const char* signature;
};

// Every host method the bridge may call (one entry per distinct key).
inline constexpr HostMethod kHostMethods[] = {
    {kMainClass, "CallFlurryLog", kOneString},
    {kMainClass, "PostOnFacebook", kThreeStrings},
    {kMainClass, "PostOnTwitter", kOneString},
    {kMainClass, "openURL", kOneString},
    {kMainClass, "createAdView", kOneString},
    {kMainClass, "CallAddMobLogVisible", kOneString},
    {kMainClass, "CallAddMobLogInvisible", kOneString},
    {kMainClass, "twitterCall", kOneString},
    {kPlatformClass, "DisplayVideo", kOneString},
    {kPlatformClass, "IsInternetOn", kOneString},
};

}  // namespace hostbridge
