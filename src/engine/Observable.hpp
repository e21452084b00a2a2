#pragma once
// An observable value of the engine. Writes notify the observers only when the value
// changed (equality of the value type), unless the value is declared to notify on every
// write. Observers are called synchronously on the writing (main) thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/Subscription.hpp"

namespace mosaro {

enum class NotifyPolicy { onChange, onEveryWrite };

template <typename T, NotifyPolicy Policy = NotifyPolicy::onChange>
class Observable {
public:
    Observable() = default;
    explicit Observable(T value) : value_(std::move(value)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return value_; }
    // Counts the notifications: an unchanged version means an unchanged value, so that a
    // reader can skip work derived from it without comparing values.
    std::uint64_t version() const { return version_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    // Stores the value; true when observers were told.
    bool set(T value) {
        if constexpr (Policy == NotifyPolicy::onChange) {
            if (value_ == value) return false;
        }
        value_ = std::move(value);
        notify();
        return true;
    }
    // Changes the value in place and notifies (for large values such as the history).
    template <typename F>
    void modify(F&& change) {
        if constexpr (Policy == NotifyPolicy::onChange) {
            T copy = value_;
            change(copy);
            set(std::move(copy));
        } else {
            change(value_);
            notify();
        }
    }

    [[nodiscard]] platform::Subscription observe(std::function<void(const T&)> observer) {
        auto id = next_++;
        observers_->emplace(id, std::move(observer));
        std::weak_ptr<std::map<std::uint64_t, std::function<void(const T&)>>> weak = observers_;
        return platform::Subscription([weak, id] {
            if (auto o = weak.lock()) o->erase(id);
        });
    }

private:
    void notify() {
        ++version_;
        auto snapshot = *observers_;  // an observer may unsubscribe while being called
        for (auto& [id, observer] : snapshot)
            if (observers_->contains(id)) observer(value_);
    }

    T value_{};
    std::uint64_t version_ = 0;
    std::uint64_t next_ = 1;
    std::shared_ptr<std::map<std::uint64_t, std::function<void(const T&)>>> observers_ =
        std::make_shared<std::map<std::uint64_t, std::function<void(const T&)>>>();
};

}  // namespace mosaro
