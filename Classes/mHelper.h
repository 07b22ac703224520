#pragma once
// Static helpers the scenes share: requests to the host application (advertising, the photo
// album, the more-apps page, the exit pop-up) and the host's banner report.
// Each request forwards to one static method of the host's main activity, called by name;
// a method the host lacks is skipped and the caller is not told.

class mHelper {
public:
    mHelper() = delete;

    // ---- host services
    static void showFullScreenAd();       // "showFullAd"
    static void saveImageToCameraRoll();  // "SaveImageToAlbum"
    static void MoreApps();               // "moreApps"
    static void showExitDialog();         // "showExitDialog"
    static void Show_Banner();            // "showBanner"
    static void Hide_Banner();            // "hideBanner"
    static void showBoxAd();
    static void hideBoxAd();
    static void showRewardedAd();
    static void shareImage();             // "ShowShareDailog"
    static void Rate_Us();                // "rateus"
    // Asks the host's connectivity class; logs "is connected: %d".
    static bool hasInternetConnection();
    // Whether a rewarded video is ready; when not, tells the user why in a message box.
    static bool isRewardedVideoLoaded();

    // ---- entry points the host calls
    // A banner of height h was laid out (0: no banner): records it for the host.
    static void BannerAdLoaded(float h);
    static void adBannerSize();
};

// The native methods of the host's activity class, named as its native-method convention
// requires; the host calls them from its own thread. The first two arguments are the host
// runtime's environment and object, unused here.
extern "C" {
void Java_org_nursery_app_AppActivity_BannerAdLoaded(void* env, void* thiz, float h);
void Java_org_nursery_app_AppActivity_adBannerSize(void* env, void* thiz);
}
