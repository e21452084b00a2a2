#include "app/MenuBarExtra.hpp"

#include <QGuiApplication>
#include <QSystemTrayIcon>

#include "app/StatusMenu.hpp"
#include "core/support/MosaroLog.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

MenuBarExtra::MenuBarExtra(WindowManager& manager, std::function<void()> quit)
    : manager_(manager), menu_(std::make_unique<StatusMenu>(manager, std::move(quit))) {
    tray_ = new QSystemTrayIcon(this);
    tray_->setToolTip(QStringLiteral("Mosaro"));
    tray_->setContextMenu(menu_.get());
    // A left click opens the same menu as a right click, as a menu-bar extra does.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
    });
    observers_.push_back(manager_.isEnabled.observe([this](const bool&) { refresh(); }));
    observers_.push_back(manager_.accessibilityGranted.observe([this](const bool&) { refresh(); }));
    observers_.push_back(manager_.config.observe([this](const MosaroConfig&) { refresh(); }));
    appearance_ = StatusBarIcon::appearance(*manager_.isEnabled, *manager_.accessibilityGranted, manager_.config->general.layout);
    tray_->setIcon(StatusBarIcon::icon(appearance_, StatusBarIcon::barSize, StatusBarIcon::Style::tray));
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        MosaroLog::windows.notice("no system tray available \u2014 running without the tray icon");
    // Shown even so on a real display: a panel that starts after us still gets the icon.
    // Platforms without any display (offscreen, minimal) can never have a tray.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) tray_->show();
}

MenuBarExtra::~MenuBarExtra() {
    observers_.clear();
    delete tray_;
    tray_ = nullptr;
}

void MenuBarExtra::refresh() {
    const auto next = StatusBarIcon::appearance(*manager_.isEnabled, *manager_.accessibilityGranted, manager_.config->general.layout);
    if (next == appearance_) return;
    appearance_ = next;
    tray_->setIcon(StatusBarIcon::icon(appearance_, StatusBarIcon::barSize, StatusBarIcon::Style::tray));
}

}  // namespace mosaro::app
