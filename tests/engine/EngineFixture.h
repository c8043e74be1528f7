#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine::testing {

// A fresh engine per test, stepped at 60 frames per second, with a journal
// that outlives it so that the last destruction steps can still write.
class EngineTest : public ::testing::Test {
protected:
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine_.Step(1.0f / 60);
    }
    std::vector<std::string> journal_;
    Engine engine_;
};

// Writes every life-cycle call into a shared journal as "name:step".
class Recorder : public Component {
public:
    Recorder(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

protected:
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }

private:
    void Note(const char* step) { journal_.push_back(name_ + ":" + step); }

    std::vector<std::string>& journal_;
    std::string name_;
};

}  // namespace engine::testing
