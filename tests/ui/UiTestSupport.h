#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FakePopupHost.h"
#include "engine/Engine.h"
#include "ui/UIPopup.h"

namespace ui::testing {

// A fresh engine on a 720 x 1280 screen and a hub stand-in per test; the
// resources (popup templates, a few texts and banned words) are the test
// environment's, set up once per run.
class PopupTest : public ::testing::Test {
protected:
    PopupTest() { engine_.SetScreenSize({720, 1280}); }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine_.Step(kFrame);
    }
    // Frames of 1/60 s until `seconds` have passed.
    void Run(float seconds) { Frame(static_cast<int>(std::lround(seconds / kFrame))); }

    // Opens the popup of that class from its template, as the hub does.
    template <class T>
    T& Open() {
        UIPopup* popup = host_.ShowPopup(UIPopup::ClassName<T>());
        EXPECT_NE(dynamic_cast<T*>(popup), nullptr) << "no template for " << UIPopup::ClassName<T>();
        return *dynamic_cast<T*>(popup);
    }

    static constexpr float kFrame = 1.0f / 60;

    engine::Engine engine_;
    FakePopupHost host_;
};

}  // namespace ui::testing
