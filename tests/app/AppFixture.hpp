#pragma once

#include <algorithm>
// The application over the in-memory desktop with the virtual clock: the engine fixture's
// desktop, clock, log capture and configuration directory, plus a temporary HOME (the
// presenter opens the configuration file through it) and the presenter reset after each
// test.

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/MosaroApp.hpp"
#include "app/WindowPresenter.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {

class AppFixture : public EngineFixture {
protected:
    AppFixture() {
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        ::setenv("HOME", root.c_str(), 1);
    }
    ~AppFixture() override {
        app.reset();
        app::WindowPresenter::reset();
        for (QWidget* w : QApplication::topLevelWidgets()) delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1);
        else ::unsetenv("HOME");
    }

    app::MosaroApp& makeApp() {
        app = std::make_unique<app::MosaroApp>(desktop.platform(), configDirectory);
        return *app;
    }
    // The scene windows that are open (shown), by identifier.
    static std::vector<std::string> openWindows() {
        std::vector<std::string> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().startsWith(QLatin1String("mosaro."))) out.push_back(w->objectName().toStdString());
        std::sort(out.begin(), out.end());  // Qt lists top-level widgets in no fixed order
        return out;
    }

    std::unique_ptr<app::MosaroApp> app;

private:
    std::optional<std::string> savedHome_;
};

}  // namespace mosaro::testing
