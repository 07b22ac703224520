#pragma once
// Every engine singleton put back before and after each test (engine::resetAll), a 1024 x 768
// view with that design size, a trace collected in memory, and frames stepped as the director
// steps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Reset.h"
#include "platform/GLView.h"
#include "platform/Trace.h"
#include "scene/Stage.h"

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::resetAll();
        trace.clear();
        frames = 0;
        engine::trace::setSink([this](const std::string& line) { trace.push_back(line); });
        engine::Stage& stage = engine::Stage::get();
        stage.setView(std::make_unique<engine::GLView>(engine::Size(1024, 768)));
        stage.view()->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
    }
    void TearDown() override { engine::resetAll(); }
    // Runs n frames of 1/60 s, as the driver does.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine::trace::setFrames(++frames);
            engine::Director::getInstance()->drawFrame(1.0f / 60);
        }
    }
    // Trace lines without their time stamps.
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const auto& l : trace) out.push_back(l.substr(l.find(' ') + 1));
        return out;
    }

    std::vector<std::string> trace;
    uint64_t frames = 0;
};
