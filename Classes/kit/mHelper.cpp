/*
 * Wraps skeleton nodes, slot colours and calls into the host application as static helpers with no
 * object state; what outlives a call is the renderer cache and the stored banner keys. The slot
 * helpers share one lookup that tolerates a null node. Requests to the host pass through two small
 * forwarders, one without a result and one that returns a yes or no. The C functions at the end
 * carry the host's own calls back into the class.
 */
#include "kit/mHelper.h"

#include "kit/ScreenGlobals.h"
#include "platform/HostBridge.h"
#include "platform/Log.h"
#include "platform/UserDefault.h"

using engine::HostBridge;

std::map<std::string, engine::RefPtr<engine::SkeletonRenderer>> skeleRendererCache;

namespace {

engine::skeleton::Slot* findSlot(engine::SkeletonAnimation* node, const char* slotName) {
    if (!node) return nullptr;
    // The view passed on below points into this local copy, so the copy has to live until the
    // lookup returns. A null name becomes an empty one.
    const SpineString name(slotName);
    return node->findSlot(name.view());
}

void requestHost(const char* method) {
    HostBridge::callStaticVoidMethod(engine::kHostActivityClass, method);
}

bool askHost(const char* cls, const char* method) {
    // Starts as false, so a call that delivers no value reads as "no".
    bool answer = false;
    HostBridge::callStaticBooleanMethod(cls, method, &answer);
    return answer;
}

}  // namespace

engine::SkeletonAnimation* mHelper::createAnimation(const std::string& skeletonFile,
                                                   const std::string& atlasFile, float scale) {
    auto& entry = skeleRendererCache[skeletonFile];
    // The reference into the map lets the new renderer land in the cache directly, and an entry
    // that is still empty is tried again by the next call. Once it is filled, the atlas name is
    // ignored as well as the scale.
    if (!entry) entry = engine::SkeletonRenderer::create(skeletonFile, atlasFile, scale);
    engine::log("skeleRendererCache %d", int(skeleRendererCache.size()));
    return engine::SkeletonAnimation::createWithRenderer(entry.get());
}

void mHelper::hideSlot(engine::SkeletonAnimation* node, const char* slotName) { SetOpacityItem(node, slotName, 0); }

// Writes alpha 1 instead of restoring an earlier value: a slot at 0.5 before hiding comes back
// fully opaque.
void mHelper::showSlot(engine::SkeletonAnimation* node, const char* slotName) { SetOpacityItem(node, slotName, 1); }

// A null node or an unknown slot reads as 0, the same as a hidden slot.
float mHelper::GetItemOpacity(engine::SkeletonAnimation* node, const char* slotName) {
    const engine::skeleton::Slot* slot = findSlot(node, slotName);
    return slot ? slot->color.a : 0;
}

void mHelper::SetOpacityItem(engine::SkeletonAnimation* node, const char* slotName, float alpha) {
    if (engine::skeleton::Slot* slot = findSlot(node, slotName)) slot->color.a = alpha;
}

void mHelper::printAllAnimation(engine::SkeletonAnimation* node) {
    if (!node || !node->getSkeletonData()) return;
    for (const auto& animation : node->getSkeletonData()->animations)
        engine::log("%s -> duration %0.2f ", animation.name.c_str(), animation.duration);
}

void mHelper::showFullScreenAd() { requestHost("showFullAd"); }
void mHelper::saveImageToCameraRoll() { requestHost("SaveImageToAlbum"); }
void mHelper::MoreApps() { requestHost("moreApps"); }
void mHelper::showExitDialog() { requestHost("showExitDialog"); }
void mHelper::Show_Banner() { requestHost("showBanner"); }
void mHelper::Hide_Banner() { requestHost("hideBanner"); }
void mHelper::showBoxAd() { requestHost("showBoxAd"); }
void mHelper::hideBoxAd() { requestHost("hideBoxAd"); }
void mHelper::showRewardedAd() { requestHost("showRewardedAd"); }
void mHelper::shareImage() { requestHost("ShowShareDailog"); }
void mHelper::Rate_Us() { requestHost("rateus"); }

bool mHelper::hasInternetConnection() {
    const bool connected = askHost(engine::kHostConnectivityClass, "isConnectedToInternet");
    engine::log("is connected: %d", connected ? 1 : 0);
    return connected;
}

bool mHelper::isRewardedVideoLoaded() {
    if (askHost(engine::kHostActivityClass, "isRewardedVideoLoaded")) return true;
    // The connection is checked only after a "no", because it just picks the wording. Each such
    // call opens a box, so this is not a silent query to poll.
    HostBridge::messageBox("No Ads To Display", hasInternetConnection() ? "Please try again after few minutes."
                                                                        : "Please Check Internet Connection");
    return false;
}

void mHelper::BannerAdLoaded(float h) {
    engine::log("Banner Ad Loaded %f", h);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    if (h == 0) {
        // AdScaleRatio keeps its earlier value here, so a reader has to look at AdScale first.
        store->setBoolForKey("AdScale", false);
    } else {
        store->setBoolForKey("AdScale", true);
        store->flush();
        float ratio;
        if (isIphone5) {
            ratio = float(0.85 - double(h));
            engine::log("Screen Size isIphone5 %f", ratio);
        } else {
            // A height of 0.1 gives 0.9 here and 0.75 in the branch above.
            ratio = float(1.0 - double(h));
            engine::log("Screen Size %f", ratio);
        }
        store->setFloatForKey("AdScaleRatio", ratio);
    }
    store->flush();
}

void mHelper::adBannerSize() {}

extern "C" {
void Java_org_nursery_app_AppActivity_BannerAdLoaded(void*, void*, float h) { mHelper::BannerAdLoaded(h); }
void Java_org_nursery_app_AppActivity_adBannerSize(void*, void*) { mHelper::adBannerSize(); }
}
