#pragma once
#include "platform/runtime/Engine.h"
#include "platform/runtime/HeadlessDriver.h"

#include <functional>
#include <string>
#include <vector>

namespace runtime_test {

// Writes every lifecycle call it receives as "id.Step" to a shared log.
struct Recorder : engine::Component {
    std::vector<std::string>* log;
    std::string id;
    int order;
    Recorder(std::vector<std::string>* l, std::string i, int startOrder = 0)
        : log(l), id(std::move(i)), order(startOrder) {}
    int StartOrder() const override { return order; }
    void Awake() override { log->push_back(id + ".Awake"); }
    void OnEnable() override { log->push_back(id + ".OnEnable"); }
    void Start() override { log->push_back(id + ".Start"); }
    void Update() override { log->push_back(id + ".Update"); }
    void LateUpdate() override { log->push_back(id + ".LateUpdate"); }
    void OnDisable() override { log->push_back(id + ".OnDisable"); }
    void OnDestroy() override { log->push_back(id + ".OnDestroy"); }
    void OnApplicationPause(bool paused) override { log->push_back(id + (paused ? ".Pause" : ".Resume")); }
};

// Runs a callable in one chosen lifecycle step, so a test can act from inside the frame.
struct Hook : engine::Component {
    std::function<void(Hook&)> onAwake, onEnable, onStart, onUpdate, onDestroy;
    void Awake() override {
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        if (onStart) onStart(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
};

// Entries of `log` from the first one equal to `from` on (all of it when absent).
inline std::vector<std::string> From(const std::vector<std::string>& log, const std::string& from) {
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i] == from) return {log.begin() + static_cast<std::ptrdiff_t>(i), log.end()};
    }
    return log;
}

inline std::size_t CountOf(const std::vector<std::string>& log, const std::string& entry) {
    std::size_t n = 0;
    for (const auto& e : log) n += e == entry;
    return n;
}

} // namespace runtime_test
