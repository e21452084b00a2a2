#pragma once
// Sounds through the desktop's sound theme (libcanberra and the freedesktop sound theme
// naming). The engine names its sounds as it always has ("Tink" after a reload);
// each one maps to the theme event that is closest to it, and names without such an event
// are silent.
//
// The caller is the main thread and must never wait: connecting to the sound server can
// take its time, or hang with a server that does not answer. One worker thread owns the
// libcanberra context, creates it at the first sound and plays every later one; play()
// only hands the event over. Without a sound server nothing is heard: only the PulseAudio
// protocol is used (PipeWire speaks it too), never a raw ALSA device another program may
// hold. A failed connection is tried again at the next sound, and logged once.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/SystemServices.hpp"

namespace mosaro::platform {

class CanberraSoundService final : public SoundService {
public:
    // What the worker drives; the real one speaks libcanberra, tests hand in their own.
    class Player {
    public:
        virtual ~Player() = default;
        // Connects when not connected yet; the error text is for the log.
        virtual bool open(std::string& error) = 0;
        // Starts the event's sound and returns without waiting for its end.
        virtual void play(std::string_view eventId) = 0;
    };

    CanberraSoundService();
    explicit CanberraSoundService(std::unique_ptr<Player> player);
    // Waits for the worker to finish the sound it is starting; sounds not yet started are
    // dropped.
    ~CanberraSoundService() override;
    CanberraSoundService(const CanberraSoundService&) = delete;
    CanberraSoundService& operator=(const CanberraSoundService&) = delete;

    void play(const std::string& name) override;

    // The sound-theme event for a sound name, if it has one.
    static std::optional<std::string_view> eventFor(std::string_view name);

private:
    void work();

    std::unique_ptr<Player> player_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::string> pending_;  // one slot: a burst of reloads sounds once more
    bool stopping_ = false;
    std::thread worker_;  // started with the first sound
};

}  // namespace mosaro::platform
