#pragma once
// Every sound is silent: for the tests and headless runs of the X11 backend, where nothing
// should reach a sound server. The application plays through CanberraSoundService.

#include <string>

#include "platform/SystemServices.hpp"

namespace mosaro::platform {

class SilentSoundService final : public SoundService {
public:
    void play(const std::string&) override {}
};

}  // namespace mosaro::platform
