#pragma once
// Static helpers the scenes share: skeleton animation nodes made through a cache of parsed
// skeletons, slot visibility, and requests to the host application (advertising, the photo
// album, the more-apps page, the exit pop-up) with the host's banner report.
// Each host request forwards to one static method of the host's main activity, called by name;
// a method the host lacks is skipped and the caller is not told.
#include <map>
#include <string>

#include "base/Ref.h"
#include "scene/SkeletonAnimation.h"

// Every skeleton file parsed so far, by the skeleton file name exactly as passed; kept for the
// life of the process, so each file is parsed once and every later node shares its data.
extern std::map<std::string, engine::RefPtr<engine::SkeletonRenderer>> skeleRendererCache;

// A name handed to the skeleton runtime: a copy in the runtime's own string form, released when
// the wrapper goes out of scope.
class SpineString {
public:
    explicit SpineString(const char* text) : text_(text ? text : "") {}
    std::string_view view() const { return text_; }

private:
    std::string text_;
};

class mHelper {
public:
    mHelper() = delete;

    // ---- skeletons
    // A new animation node on the cached data of `skeletonFile`, parsed on the first call with
    // `scale` (later calls share that data, so their scale has no effect).
    static engine::SkeletonAnimation* createAnimation(const std::string& skeletonFile,
                                                      const std::string& atlasFile, float scale);
    // Slot visibility is the alpha of the slot's colour; a name the skeleton lacks is ignored.
    static void hideSlot(engine::SkeletonAnimation* node, const char* slotName);
    static void showSlot(engine::SkeletonAnimation* node, const char* slotName);
    static float GetItemOpacity(engine::SkeletonAnimation* node, const char* slotName);
    static void SetOpacityItem(engine::SkeletonAnimation* node, const char* slotName, float alpha);
    // Logs each animation with its duration, in data order.
    static void printAllAnimation(engine::SkeletonAnimation* node);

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
