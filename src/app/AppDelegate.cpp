/*
 * Starts the engine and the update controller at launch and, when the process lacks the
 * window-control permission, schedules a one-shot onboarding check. Termination runs once: it
 * cancels that check before stopping the engine.
 */
#include "app/AppDelegate.hpp"

#include "app/UpdateController.hpp"
#include "app/WindowPresenter.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

void AppDelegate::applicationDidFinishLaunching() {
    manager_.start();
    UpdateController::shared().start();
    if (!manager_.platform().windows.isProcessTrusted()) {
        onboardingCheck_ = manager_.platform().scheduler.schedule(platform::Duration(onboardingDelay), [this] {
            // Drops the spent subscription before presenting.
            onboardingCheck_ = {};
            presentPermissionOnboarding();
        });
    }
}

void AppDelegate::presentPermissionOnboarding() {
    // The permission may have arrived while we waited.
    if (!manager_.platform().windows.isProcessTrusted()) WindowPresenter::present(WindowPresenter::Scene::onboarding);
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) return;
    terminated_ = true;
    // A check still pending must not open onboarding after the engine has stopped.
    onboardingCheck_.reset();
    manager_.stop();
    MosaroLog::windows.info("Mosaro terminating");
}

}  // namespace mosaro::app
