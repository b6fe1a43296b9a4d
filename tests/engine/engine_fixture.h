// A fresh director with a running scene for each engine test.
#pragma once
#include <gtest/gtest.h>
#include "engine/engine.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::resetEngine();
        scene = engine::Scene::create();
        engine::Director::get().runWithScene(scene);
    }
    void TearDown() override { engine::resetEngine(); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::get().step();
    }
    engine::Scene* scene = nullptr;
};
