#pragma once
#include "services/FirebaseManager.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LocalSdks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velkar_test {

// An engine, a fresh preferences store and the SDK stand-ins answering at once, with the events
// file in a scratch folder. The stand-ins go first, so no worker outlives what it posts to.
class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.File("prefs.json"));
        velkar::FirebaseManager::ResetForNewProcess();
    }
    ~ServicesTest() override {
        sdks.reset();
        velkar::FirebaseManager::ResetForNewProcess();
        engine::PlayerPrefs::Close();
        engine::Clock::StartAtSystemTime();
    }

    engine::sdk::LocalSdkConfig Config() const {
        engine::sdk::LocalSdkConfig config;
        config.eventsFile = dir.File("events.jsonl");
        config.dependencyCheckDelay = std::chrono::milliseconds(0);
        config.tokenDelay = std::chrono::milliseconds(0);
        config.socialAppId = "000000000000001";
        return config;
    }
    void Install(const engine::sdk::LocalSdkConfig& config) {
        sdks.reset();
        sdks = std::make_unique<engine::sdk::LocalSdks>(config);
    }
    void Install() { Install(Config()); }

    // Frames until `done` holds, at most thirty seconds of them.
    bool FramesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The stand-ins' workers have all answered and the frame has applied what they posted.
    void Settle() {
        ASSERT_TRUE(sdks->WaitForWorkers(std::chrono::seconds(30)));
        engine.Step(1.0f / 60.0f);
        ASSERT_TRUE(sdks->WaitForWorkers(std::chrono::seconds(30)));
        engine.Step(1.0f / 60.0f);
    }
    void StartReady() {
        velkar::FirebaseManager::Initialize();
        ASSERT_TRUE(FramesUntil([] { return velkar::FirebaseManager::FirebaseIsReady.load(); }));
    }

    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir.File("events.jsonl"));
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // "service/name" of every line, in order.
    std::vector<std::string> Names(const std::string& service = {}) const {
        std::vector<std::string> names;
        for (const auto& line : Lines()) {
            if (service.empty() || line.at("service") == service) names.push_back(line.at("name"));
        }
        return names;
    }

    ScratchDir dir;
    engine::Engine engine;
    std::unique_ptr<engine::sdk::LocalSdks> sdks;
};

} // namespace velkar_test
