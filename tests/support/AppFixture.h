#pragma once
// A fresh app per test: class-level values reset, memory store, no log echo, content from the
// source tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/App.h"

namespace testsupport {

inline eng::AppOptions DefaultOptions() {
    eng::AppOptions o;
    o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/content";
    o.seed = 12345;
    o.echoLog = false;
    return o;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<eng::App>(DefaultOptions()); }
    void TearDown() override { app.reset(); }
    // Advances game time by whole frames of 1/60 s.
    void advance(float seconds) { app->Advance(seconds, 1.0f / 60.0f); }
    void frame(float dt = 1.0f / 60.0f) { app->RunFrame(dt); }
    std::unique_ptr<eng::App> app;
};

}  // namespace testsupport
