/*
 * Checks both directions between the game and its host on a headless session: which host method a
 * helper call requests, and what the host's own entry points write to the store. Two records serve
 * as evidence: the recording host's list of calls, emptied by `clearCalls`, and the session's
 * trace, read from `mark` onwards. A step that compares trace lines exactly needs `mark` at the
 * trace's end before it acts.
 */
#include <gtest/gtest.h>

#include "kit/mHelper.h"
#include "platform/HostBridge.h"
#include "SessionFixture.h"
#include "start/AppDelegate.h"

using Lines = std::vector<std::string>;

class HostServicesTest : public SessionFixture {
protected:
    // The mark is taken after the start, so the lines of starting up stay out of `since()`.
    void SetUp() override { start(headlessOptions()); mark = trace.size(); }
    Lines since() const { return events(mark); }
    // An unchecked cast: it holds only while the session's backend is a `RecordingHost`.
    engine::RecordingHost* host() const { return static_cast<engine::RecordingHost*>(engine::HostBridge::backend()); }
    size_t mark = 0;
};

TEST_F(HostServicesTest, EachServiceRequestsItsHostMethod) {
    const std::pair<void (*)(), const char*> services[] = {
        {&mHelper::showFullScreenAd, "showFullAd"}, {&mHelper::saveImageToCameraRoll, "SaveImageToAlbum"},
        {&mHelper::MoreApps, "moreApps"},           {&mHelper::showExitDialog, "showExitDialog"},
        {&mHelper::Show_Banner, "showBanner"},      {&mHelper::Hide_Banner, "hideBanner"},
        {&mHelper::showBoxAd, "showBoxAd"},         {&mHelper::hideBoxAd, "hideBoxAd"},
        {&mHelper::showRewardedAd, "showRewardedAd"}, {&mHelper::shareImage, "ShowShareDailog"},
        {&mHelper::Rate_Us, "rateus"},
    };
    for (auto [call, method] : services) {
        host()->clearCalls();
        call();
        EXPECT_EQ(host()->calls(), Lines{method});
        // `mark` stays put through the loop, so `since()` grows with each service and only its
        // last line belongs to this one.
        EXPECT_EQ(since().back(), std::string("host ") + method);
    }
}

TEST_F(HostServicesTest, RewardedVideoExplainsWhyNotInAMessageBox) {
    EXPECT_FALSE(mHelper::isRewardedVideoLoaded());
    EXPECT_EQ(since(), (Lines{"host isRewardedVideoLoaded", "host isConnectedToInternet", "log is connected: 0",
                              "host messageBox \"No Ads To Display\" \"Please Check Internet Connection\""}));
    mark = trace.size();
    // Canned answers last until changed: the connection stays true below, where only the loaded
    // answer decides.
    host()->setBoolResult("isConnectedToInternet", true);
    EXPECT_FALSE(mHelper::isRewardedVideoLoaded());
    EXPECT_EQ(since().back(), "host messageBox \"No Ads To Display\" \"Please try again after few minutes.\"");
    mark = trace.size();
    host()->setBoolResult("isRewardedVideoLoaded", true);
    EXPECT_TRUE(mHelper::isRewardedVideoLoaded());
    // A loaded video ends the questions: neither the connection request nor a message box follows.
    EXPECT_EQ(since(), Lines{"host isRewardedVideoLoaded"});
}

TEST_F(HostServicesTest, BannerReportsAreStoredForTheHost) {
    struct Case { bool wide; float h; Lines expected; };
    // Height 0 stores only the false flag and leaves the ratio unwritten; 0.25 on the narrow
    // screen stores 1 - 0.25 = 0.75.
    const Case cases[] = {
        {false, 0, {"log Banner Ad Loaded 0.000000", "store set AdScale bool false", "store flush"}},
        {false, 0.25f, {"log Banner Ad Loaded 0.250000", "store set AdScale bool true", "store flush",
                        "log Screen Size 0.750000", "store set AdScaleRatio float 0.75", "store flush"}},
        {true, 0.25f, {"log Banner Ad Loaded 0.250000", "store set AdScale bool true", "store flush",
                       "log Screen Size isIphone5 0.600000", "store set AdScaleRatio float 0.6", "store flush"}},
    };
    for (const Case& c : cases) {
        // Set before the report, which picks its ratio by this global.
        isIphone5 = c.wide;
        mark = trace.size();
        Java_org_nursery_app_AppActivity_BannerAdLoaded(nullptr, nullptr, c.h);
        EXPECT_EQ(since(), c.expected);
    }
}

// The host may ask for the banner's size; the game has nothing to do then: no host request,
// no store write, not a line in the trace.
TEST_F(HostServicesTest, TheBannerSizeEntryPointDoesNothing) {
    host()->clearCalls();
    mHelper::adBannerSize();
    Java_org_nursery_app_AppActivity_adBannerSize(nullptr, nullptr);
    EXPECT_EQ(host()->calls(), Lines{});
    EXPECT_EQ(since(), Lines{});
}
