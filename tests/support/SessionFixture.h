/*
 * Owns one Session at a time and gathers the trace lines it emits. A test calls start() first,
 * then reads them through events() or hasEvent().
 */
#pragma once
// A headless session of the whole game, with its trace kept in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Session.h"

inline Options headlessOptions(int width = 1024, int height = 768) {
    Options o;
    o.headless = true;
    o.screenWidth = width;
    o.screenHeight = height;
    o.assets = "assets";
    return o;
}

class SessionFixture : public ::testing::Test {
protected:
    void start(Options options) {
        // The old session goes before the trace is cleared, so nothing it might write while
        // closing lands in the new one's trace.
        session.reset();
        trace.clear();
        session = std::make_unique<Session>(std::move(options), [this](const std::string& l) { trace.push_back(l); });
        std::string error;
        ASSERT_TRUE(session->start(error)) << error;
    }
    void TearDown() override { session.reset(); }

    // Trace lines without their time stamps, from line `from` on.
    std::vector<std::string> events(size_t from = 0) const {
        std::vector<std::string> out;
        // A line with no space stays whole: npos + 1 wraps to 0.
        for (size_t i = from; i < trace.size(); ++i) out.push_back(trace[i].substr(trace[i].find(' ') + 1));
        return out;
    }
    bool hasEvent(const std::string& e) const {
        for (const auto& l : events())
            if (l == e) return true;
        return false;
    }

    // Declared before trace, so it would outlive it; TearDown resets it while its sink can still
    // write there.
    std::unique_ptr<Session> session;
    std::vector<std::string> trace;
};
