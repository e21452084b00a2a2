#pragma once
// Sounds on Linux without a sound theme of our own: every name is silent. The X bell would
// be the only sound every session has, and it is a harsh beep where the engine wants a soft
// click after each configuration reload.

#include <string>

#include "platform/SystemServices.hpp"

namespace mosaro::platform {

class SilentSoundService final : public SoundService {
public:
    void play(const std::string&) override {}
};

}  // namespace mosaro::platform
