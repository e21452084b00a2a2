/*
 * Builds the settings window: a document-mode tab widget with five tabs, four of which receive the
 * same WindowManager, opened on the first tab, followed by a minimum size and an initial size.
 */
#include "app/windows/SettingsWindow.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/SymbolIcon.hpp"
#include "app/settings/AboutTab.hpp"
#include "app/settings/AppearanceSettingsTab.hpp"
#include "app/settings/ApplicationSettingsTab.hpp"
#include "app/settings/GeneralSettingsTab.hpp"
#include "app/settings/KeyBindingsTab.hpp"

namespace mosaro::app {

SettingsWindow::SettingsWindow(WindowManager& manager)
    : SceneWindow(WindowPresenter::Scene::settings, QStringLiteral("Mosaro — Einstellungen")), manager_(manager) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    tabs_->addTab(new GeneralSettingsTab(manager_), SymbolIcon::icon("slider.horizontal.3"), QStringLiteral("Allgemein"));
    tabs_->addTab(new AppearanceSettingsTab(manager_), SymbolIcon::icon("paintbrush"), QStringLiteral("Darstellung"));
    tabs_->addTab(new KeyBindingsTab(manager_), SymbolIcon::icon("keyboard"), QString::fromUtf8(KeyBindingsTab::title));
    tabs_->addTab(new ApplicationSettingsTab(manager_), SymbolIcon::icon("app.badge"), QStringLiteral("Programme"));
    tabs_->addTab(new AboutTab, SymbolIcon::icon("info.circle"), QStringLiteral("Über"));
    tabs_->setCurrentIndex(0);
    column->addWidget(tabs_);

    setMinimumSize(minimumWidth, minimumHeight);
    // Room for most of the first tab, within the screen.
    int height = 760;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        height = std::min(height, screen->availableGeometry().height() - 80);
    // The maximum with minimumHeight means a short screen still gets 520. For example, an
    // available height of 560 gives 480, which is raised to 520. The width starts at 720.
    resize(720, std::max(minimumHeight, height));
}

}  // namespace mosaro::app
