// A fresh director with a running scene for each engine test.
#pragma once
#include <gtest/gtest.h>
#include "engine/engine.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::get().reset();
        engine::Director::get().setDesignSize({480, 800});
        scene = engine::Scene::create();
        engine::Director::get().runWithScene(scene);
    }
    void TearDown() override { engine::Director::get().reset(); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Director::get().step();
    }
    engine::Scene* scene = nullptr;
};
