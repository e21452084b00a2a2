#pragma once
// A capture service that passes everything on to another one but holds back the captures it
// is asked for until the test lets them go: pictures that take long.

#include <functional>
#include <utility>
#include <vector>

#include "platform/CaptureService.hpp"

namespace mosaro::testing {

class HeldCapture final : public platform::CaptureService {
public:
    explicit HeldCapture(platform::CaptureService& real) : real_(real) {}

    bool hasPermission() override { return real_.hasPermission(); }
    bool requestPermission() override { return real_.requestPermission(); }
    std::vector<platform::ShareableWindow> shareableWindows() override { return real_.shareableWindows(); }
    bool capturesOnlyVisibleParts() override { return real_.capturesOnlyVisibleParts(); }
    void capture(std::uint64_t window, Size maxSize, std::function<void(std::optional<platform::Image>)> done) override {
        if (!holding_) return real_.capture(window, maxSize, std::move(done));
        held_.push_back([this, window, maxSize, done = std::move(done)]() mutable { real_.capture(window, maxSize, std::move(done)); });
    }

    std::size_t heldCount() const { return held_.size(); }
    // Passes on what was held, and every later capture at once.
    void release() {
        holding_ = false;
        auto held = std::move(held_);
        held_.clear();
        for (auto& pass : held) pass();
    }

private:
    platform::CaptureService& real_;
    bool holding_ = true;
    std::vector<std::function<void()>> held_;
};

}  // namespace mosaro::testing
