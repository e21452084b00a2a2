#pragma once
// The application's launch and termination steps: the engine starts at launch and stops
// at the end (bringing every window back), the update controller starts, and when the
// platform does not let us control other windows the first-steps window opens 0.6 s after
// launch unless the permission arrived meanwhile.

#include "platform/Subscription.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class AppDelegate {
public:
    explicit AppDelegate(WindowManager& manager) : manager_(manager) {}

    void applicationDidFinishLaunching();
    // Once; later calls do nothing.
    void applicationWillTerminate();

    static constexpr double onboardingDelay = 0.6;

private:
    void presentPermissionOnboarding();

    WindowManager& manager_;
    platform::Subscription onboardingCheck_;
    bool terminated_ = false;
};

}  // namespace mosaro::app
