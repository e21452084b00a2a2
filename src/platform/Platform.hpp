#pragma once
// The bundle of every service the engine and the application use to reach the operating
// system. A backend (the X11 desktop, or the in-memory desktop of the tests) fills it; the
// services outlive the engine that is given the bundle.

#include "platform/CaptureService.hpp"
#include "platform/Clock.hpp"
#include "platform/DisplayService.hpp"
#include "platform/KeyboardService.hpp"
#include "platform/PanelService.hpp"
#include "platform/PointerService.hpp"
#include "platform/SystemServices.hpp"
#include "platform/WindowService.hpp"
#include "platform/WorkspaceEvents.hpp"

namespace mosaro::platform {

struct Platform {
    WindowService& windows;
    DisplayService& displays;
    WorkspaceEvents& workspace;
    KeyboardService& keyboard;
    PointerService& pointer;
    CaptureService& capture;
    Opener& opener;
    ProcessService& processes;
    LoginItemService& loginItem;
    SoundService& sound;
    ApplicationService& application;
    Clock& clock;
    Scheduler& scheduler;
    PanelService& panels;
};

}  // namespace mosaro::platform
