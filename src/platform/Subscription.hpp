#pragma once
// A registration with a platform service (an observer, a monitor, a scheduled task) that
// ends when this value is reset or destroyed. Move-only; an empty one does nothing.

#include <functional>
#include <utility>

namespace mosaro::platform {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    ~Subscription() { reset(); }

    // Ends the registration now; harmless when already ended.
    void reset() {
        if (auto cancel = std::exchange(cancel_, {})) cancel();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }
    explicit operator bool() const { return isActive(); }

private:
    std::function<void()> cancel_;
};

}  // namespace mosaro::platform
