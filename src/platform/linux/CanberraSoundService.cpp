/*
 * Plays theme sounds from a worker thread that starts with the first sound, so the calling thread
 * never blocks. play() maps the name to an event, puts it in the single pending slot under the
 * mutex and wakes the worker. The worker takes the slot, connects and plays through the player
 * with the lock released, then waits again. The destructor sets stopping, empties the slot, wakes
 * the worker and joins it.
 */
#include "platform/linux/CanberraSoundService.hpp"

#include <canberra.h>

#include "core/support/MosaroLog.hpp"

namespace mosaro::platform {

namespace {

class CanberraPlayer final : public CanberraSoundService::Player {
public:
    ~CanberraPlayer() override {
        if (context_ != nullptr) ca_context_destroy(context_);
    }

    // An existing context is kept. A new one is stored only after every setup step succeeds, so a
    // failed attempt leaves context_ null and the next sound tries to connect again.
    bool open(std::string& error) override {
        if (context_ != nullptr) return true;
        ca_context* context = nullptr;
        int result = ca_context_create(&context);
        if (result == CA_SUCCESS) result = ca_context_set_driver(context, "pulse");
        if (result == CA_SUCCESS) {
            result = ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Mosaro", CA_PROP_APPLICATION_ID,
                                             "mosaro", nullptr);
        }
        if (result == CA_SUCCESS) result = ca_context_open(context);
        if (result != CA_SUCCESS) {
            error = ca_strerror(result);
            if (context != nullptr) ca_context_destroy(context);
            return false;
        }
        context_ = context;
        return true;
    }

    void play(std::string_view eventId) override {
        if (context_ == nullptr) return;
        const std::string id(eventId);
        // Asynchronous: the server plays the sample while this thread goes on.
        ca_context_play(context_, 0, CA_PROP_EVENT_ID, id.c_str(), CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
    }

private:
    ca_context* context_ = nullptr;
};

}  // namespace

CanberraSoundService::CanberraSoundService() : CanberraSoundService(std::make_unique<CanberraPlayer>()) {}

CanberraSoundService::CanberraSoundService(std::unique_ptr<Player> player) : player_(std::move(player)) {}

CanberraSoundService::~CanberraSoundService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.reset();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::optional<std::string_view> CanberraSoundService::eventFor(std::string_view name) {
    // "Tink" is a short, soft sound that confirms something quietly; the theme's "message"
    // is its closest kin ("bell" is the louder alert).
    if (name == "Tink") return "message";
    return std::nullopt;
}

void CanberraSoundService::play(const std::string& name) {
    const auto event = eventFor(name);
    if (!event) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // This overwrites any event the worker has not taken yet, so several calls made before it
        // wakes produce one sound.
        pending_ = std::string(*event);
        // The thread is started under the lock so that two concurrent first calls cannot both
        // start it.
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
}

void CanberraSoundService::work() {
    bool failureLogged = false;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stopping_ || pending_.has_value(); });
        if (stopping_) return;
        const std::string event = std::move(*pending_);
        pending_.reset();
        // The lock is released around open and play, so a slow or hanging connection never blocks
        // play(), though the destructor's join still waits for it.
        lock.unlock();
        std::string error;
        if (player_->open(error)) {
            player_->play(event);
            // Clearing the flag after a success means a later loss of the server is logged once
            // more.
            failureLogged = false;
        } else if (!failureLogged) {
            MosaroLog::config.info("no sound server (" + error + "); the reload sound stays silent");
            failureLogged = true;
        }
        lock.lock();
    }
}

}  // namespace mosaro::platform
