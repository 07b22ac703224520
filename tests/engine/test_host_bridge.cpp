/*
 * Checks how requests to the host are traced and passed on to the installed backend. The fixture
 * installs a RecordingHost and compares two records: the trace, which shows what was asked for,
 * and the host's own list, which shows what got through. A request with an unknown name or the
 * wrong signature appears in the first but not in the second. The backend is static state, so it
 * is removed after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/HostBridge.h"
#include "platform/Trace.h"
#include "TestSupport.h"

namespace {

using namespace engine;
using Lines = std::vector<std::string>;

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<RecordingHost>();
        // The plain pointer is taken before the move, which empties the unique_ptr. Ownership goes
        // to the bridge, so the pointer must not be used once another backend is set.
        host = recording.get();
        HostBridge::setBackend(std::move(recording));
    }
    void TearDown() override { HostBridge::setBackend(nullptr); }

    RecordingHost* host = nullptr;
    TraceCapture trace;
};

TEST_F(HostBridgeTest, KnownMethodIsCalledAndTraced) {
    EXPECT_TRUE(HostBridge::callStaticVoidMethod(kHostActivityClass, "showFullAd"));
    EXPECT_TRUE(HostBridge::callStaticVoidMethod(kHostActivityClass, "SaveImageToAlbum"));
    EXPECT_EQ(trace.lines, (Lines{"host showFullAd", "host SaveImageToAlbum"}));
    EXPECT_EQ(host->calls(), (Lines{"showFullAd", "SaveImageToAlbum"}));
}

TEST_F(HostBridgeTest, UnknownMethodIsTracedButSkipped) {
    EXPECT_FALSE(HostBridge::callStaticVoidMethod(kHostActivityClass, "noSuchMethod"));
    // A known name asked for with the other signature is not that method.
    bool answer = true;
    EXPECT_FALSE(HostBridge::callStaticBooleanMethod(kHostActivityClass, "showFullAd", &answer));
    EXPECT_FALSE(answer);
    // The reverse mismatch: a boolean method asked for as a void one.
    EXPECT_FALSE(HostBridge::callStaticVoidMethod(kHostConnectivityClass, "isConnectedToInternet"));
    EXPECT_EQ(trace.lines, (Lines{"host noSuchMethod", "host showFullAd", "host isConnectedToInternet"}));
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(HostBridgeTest, BooleanMethodsAnswerFromTheTable) {
    bool answer = true;
    EXPECT_TRUE(HostBridge::callStaticBooleanMethod(kHostConnectivityClass, "isConnectedToInternet", &answer));
    EXPECT_FALSE(answer);  // false unless set
    host->setBoolResult("isConnectedToInternet", true);
    EXPECT_TRUE(HostBridge::callStaticBooleanMethod(kHostConnectivityClass, "isConnectedToInternet", &answer));
    EXPECT_TRUE(answer);
    // The answer may be left out with a null pointer; the call still goes through and is recorded.
    EXPECT_TRUE(HostBridge::callStaticBooleanMethod(kHostActivityClass, "isRewardedVideoLoaded", nullptr));
    EXPECT_EQ(host->calls(), (Lines{"isConnectedToInternet", "isConnectedToInternet", "isRewardedVideoLoaded"}));
}

TEST_F(HostBridgeTest, MessageBoxIsTracedAndShown) {
    HostBridge::messageBox("No Ads To Display", "Please \"try\" again");
    // Quotes inside the text are written with a backslash, so the two quoted parts stay
    // distinguishable. The host records the same words the trace shows after "host ".
    const std::string expected = "messageBox \"No Ads To Display\" \"Please \\\"try\\\" again\"";
    EXPECT_EQ(trace.lines, (Lines{"host " + expected}));
    EXPECT_EQ(host->calls(), (Lines{expected}));
}

TEST_F(HostBridgeTest, WithoutAHostEveryRequestIsSkippedButTraced) {
    // This drops the recording host, so the rest of the test reads only the trace.
    HostBridge::setBackend(nullptr);
    bool answer = true;
    EXPECT_FALSE(HostBridge::callStaticVoidMethod(kHostActivityClass, "showFullAd"));
    EXPECT_FALSE(HostBridge::callStaticBooleanMethod(kHostConnectivityClass, "isConnectedToInternet", &answer));
    EXPECT_FALSE(answer);
    HostBridge::messageBox("t", "x");
    EXPECT_EQ(trace.lines,
              (Lines{"host showFullAd", "host isConnectedToInternet", "host messageBox \"t\" \"x\""}));
}

}  // namespace

TEST(RecordingHostCalls, KeepsOnlyTheLatestCalls) {
    engine::RecordingHost host;
    for (int i = 0; i < 10000; ++i) host.showMessageBox("t", std::to_string(i));
    // Far more calls are made than are kept, so the list must sit exactly at its limit. The newest
    // entry, number 9999, shows that the oldest are the ones dropped.
    ASSERT_EQ(host.calls().size(), engine::RecordingHost::kKeptCalls);
    EXPECT_EQ(host.calls().back(), "messageBox \"t\" \"9999\"");
}
