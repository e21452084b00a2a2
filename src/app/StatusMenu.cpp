/*
 * Builds the tray menu and its submenus from the WindowManager's observable values and turns each
 * choice into an engine operation, a configuration rewrite and reload, a window, or quitting. The
 * constructor creates the submenus as children and subscribes to the engine values. Each change
 * reaches engineChanged, which queues a single rebuild only while the menu is visible. Opening
 * installs an application-wide event filter and rebuilds at once; closing removes the filter. The
 * filter carries out the quit shortcut and treats modifier keys as a way to reveal the debug rows.
 * rebuild refills every submenu, then sets the main rows, then sets whether the debug rows are
 * visible.
 */
#include "app/StatusMenu.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>
#include <string>

#include "app/DisplaysMenu.hpp"
#include "app/MenuRows.hpp"
#include "app/StatusBarIcon.hpp"
#include "app/SymbolIcon.hpp"
#include "app/ToggleMenuStyle.hpp"
#include "app/UpdateController.hpp"
#include "app/WindowPresenter.hpp"
#include "app/keys/KeyEventMapping.hpp"
#include "app/windows/OnboardingWindow.hpp"
#include "core/config/KeybindingProfileKind.hpp"
#include "core/keys/LayoutMenuShortcut.hpp"
#include "core/support/EnumTokens.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

using Scene = WindowPresenter::Scene;

// Passes the length explicitly, since a string_view need not end in a null character; the text is
// read as UTF-8.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The layout rows carry a symbol name built from the layout's configuration token, while their
// icon comes from StatusBarIcon rather than from SymbolIcon.
std::string glyphSymbol(LayoutKind layout) { return "glyph:" + std::string(configToken(layout)); }
QIcon glyph(LayoutKind layout) { return StatusBarIcon::icon(StatusBarIcon::appearance(layout), StatusBarIcon::menuSize); }

// Wraps a callback that takes no argument into the row's bool-taking action, which ignores the
// flag. An empty symbol gives a null icon without a SymbolIcon look-up, as the accessibility and
// warning rows use.
MenuRow button(const QString& text, const std::string& symbol, std::function<void()> choose) {
    return MenuRow::button(text, symbol, symbol.empty() ? QIcon() : SymbolIcon::icon(symbol),
                           [choose = std::move(choose)](bool) { choose(); });
}

MenuRow sub(QMenu* menu, const QString& text, const std::string& symbol) {
    return MenuRow::sub(menu, text, symbol, SymbolIcon::icon(symbol));
}

// The modifier a modifier key sets: the key's own press event may not carry it yet.
Qt::KeyboardModifiers modifierOf(int key) {
    // Example: the main modifiers are Ctrl+Alt and Ctrl is already down. Pressing Alt may arrive
    // with only ControlModifier set; OR-ing in AltModifier from here makes the held set Ctrl+Alt.
    // A key that is not a modifier adds nothing.
    switch (key) {
        case Qt::Key_Shift: return Qt::ShiftModifier;
        case Qt::Key_Control: return Qt::ControlModifier;
        case Qt::Key_Alt: return Qt::AltModifier;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: return Qt::MetaModifier;
        default: return Qt::NoModifier;
    }
}

// The widest a warning's line may make the menu.
constexpr int warningWidth = 640;

}  // namespace

// The submenus are children of this menu, so they are deleted with it and isOwnMenu reaches this
// menu through their parent chain. currentModifiers starts as a query of the live keyboard and may
// be replaced afterwards.
StatusMenu::StatusMenu(WindowManager& manager, std::function<void()> quit) : manager_(manager), quit_(std::move(quit)) {
    setObjectName(QStringLiteral("statusMenu"));
    currentModifiers = [] { return KeyEventMapping::modifiers(QGuiApplication::queryKeyboardModifiers()); };
    layoutMenu_ = new QMenu(this);
    displaysMenu_ = new DisplaysMenu(manager_, this);
    profileMenu_ = new QMenu(this);
    workspaceMenu_ = new QMenu(this);
    configurationMenu_ = new QMenu(this);
    warningsMenu_ = new QMenu(this);
    warningsMenu_->setToolTipsVisible(true);
    ToggleMenuStyle::apply(*layoutMenu_);
    ToggleMenuStyle::apply(*profileMenu_);

    // Every engine value the menu shows leads to the same full refresh. The subscriptions live in
    // observers_ and end when that vector is cleared.
    const auto changed = [this](const auto&) { engineChanged(); };
    observers_.push_back(manager_.config.observe(changed));
    observers_.push_back(manager_.bindings.observe(changed));
    observers_.push_back(manager_.state.observe(changed));
    observers_.push_back(manager_.isEnabled.observe(changed));
    observers_.push_back(manager_.accessibilityGranted.observe(changed));
    observers_.push_back(manager_.configWarnings.observe(changed));
    observers_.push_back(manager_.displays.observe(changed));
    observers_.push_back(manager_.isModifierHeld.observe(changed));
    connect(this, &QMenu::aboutToShow, this, [this] { opening(); });
    // Closing drops the application-wide filter and forgets the revealed debug rows, so the next
    // opening starts with them hidden unless the modifiers are held then.
    connect(this, &QMenu::aboutToHide, this, [this] {
        qApp->removeEventFilter(this);
        debugRevealed_ = false;
    });
    rebuild();
}

// The filter sits on the application, not on this object, so it has to be removed explicitly.
// Clearing the subscriptions here keeps engine changes from reaching engineChanged while the menu
// is being torn down.
StatusMenu::~StatusMenu() {
    qApp->removeEventFilter(this);
    observers_.clear();
}

void StatusMenu::engineChanged() {
    // A closed menu is filled when it opens; the tray's host asks for nothing before.
    if (isVisible()) scheduleRebuild();
}

void StatusMenu::opening() {
    // The submenus are windows of their own and take the keys while they are open: one filter
    // on the application sees them all, for as long as the menu is open.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    // Opening reads what no engine value announces: the keyboard's modifiers.
    debugRevealed_ = false;
    rebuild();
}

// Walks up the parent chain, so key events watched on a submenu count as this menu's, and every
// other window's keys pass through untouched.
bool StatusMenu::isOwnMenu(const QObject* object) const {
    for (; object; object = object->parent())
        if (object == this) return true;
    return false;
}

bool StatusMenu::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && isOwnMenu(watched)) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // A menu takes no shortcuts of its own rows: the one shown beside quitting is
        // carried out here.
        if (type == QEvent::KeyPress && QKeySequence(key->keyCombination()) == quitShortcut()) {
            // The menu is hidden before quitting, and the event is consumed so that nothing else
            // reacts to Ctrl+Q.
            hide();
            quit();
            return true;
        }
        if (KeyEventMapping::isModifierKey(*key)) {
            // A menu reads a lone Alt as "leave the menu"; here the main modifiers show the
            // debug rows, and the menu stays open when they are let go.
            if (type == QEvent::KeyPress && !debugRevealed_) {
                // An empty main-modifier set never reveals the rows; otherwise the held set must
                // contain all of the main modifiers. Checking debugRevealed_ first makes this
                // happen at most once per opening.
                const KeyModifiers mainModifiers = manager_.config->input.modKey;
                const KeyModifiers held = KeyEventMapping::modifiers(key->modifiers() | modifierOf(key->key()));
                if (!mainModifiers.isEmpty() && held.contains(mainModifiers)) {
                    debugRevealed_ = true;
                    scheduleRebuild();
                }
            }
            // Presses and releases of modifier keys are both consumed, whether or not they
            // revealed anything, so QMenu never sees them.
            return true;
        }
    }
    return QMenu::eventFilter(watched, event);
}

// Coalesces changes: any number of them before the queued call runs gives one rebuild. The call
// runs after the current event, including a row's action, has returned, and then pulls the
// possibly taller menu back on screen.
void StatusMenu::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(this, [this] {
        rebuildPending_ = false;
        rebuild();
        keepOnScreen();
    }, Qt::QueuedConnection);
}

// The engine's view of the held modifier decides first; the keyboard query is used only when it is
// set, and a null currentModifiers gives false.
bool StatusMenu::isDiagnosticsModifierHeld() const {
    const KeyModifiers mainModifiers = manager_.config->input.modKey;
    if (mainModifiers.isEmpty()) return false;
    if (*manager_.isModifierHeld) return true;
    return currentModifiers && currentModifiers().contains(mainModifiers);
}

// Example: workspace 2 holding three windows gives " · 3". A workspace that is missing from
// windowsByWorkspace, or mapped to an empty list, gives an empty string.
QString StatusMenu::countSuffix(const WorkspaceState& state, std::int64_t n) {
    const auto it = state.windowsByWorkspace.find(n);
    if (it == state.windowsByWorkspace.end() || it->second.empty()) return {};
    return QStringLiteral(" \u00B7 ") + QString::number(static_cast<qulonglong>(it->second.size()));
}

void StatusMenu::openAccessibilitySettings() { manager_.platform().opener.openURL(OnboardingWindow::settingsAddress); }

// Submenus are refilled before the main rows. The warnings row reads the title that
// rebuildWarningsMenu has just set.
void StatusMenu::rebuild() {
    rebuildLayoutMenu();
    displaysMenu_->rebuild();
    rebuildProfileMenu();
    rebuildWorkspaceMenu();
    rebuildConfigurationMenu();
    rebuildWarningsMenu();

    // A local reference lets the row lambdas capture the manager instead of this; the manager must
    // outlive the menu, since manager_ is a reference.
    WindowManager& manager = manager_;
    std::vector<MenuRow> rows;
    rows.push_back(MenuRow::line(MenuRows::literal(QStringLiteral("Mosaro \u2014 ") + QString::fromStdString(manager_.statusSummary()))));
    if (!*manager_.accessibilityGranted) {
        rows.push_back(MenuRow::separator());
        rows.push_back(button(QStringLiteral("\u26A0\uFE0E Bedienungshilfen freigeben \u2026"), {}, [this] { openAccessibilitySettings(); }));
    }
    rows.push_back(MenuRow::separator());
    // Choosing the state already in effect does nothing; any other choice runs tagged as coming
    // from the status menu.
    rows.push_back(MenuRow::toggle(QStringLiteral("Tiling aktiv"), *manager_.isEnabled, [&manager](bool wanted) {
        if (wanted == *manager.isEnabled) return;
        manager.runUnder(OperationSource::statusMenu, [&] { manager.applyEnabled(wanted); });
    }));
    const LayoutKind general = manager_.config->general.layout;
    rows.push_back(MenuRow::sub(layoutMenu_, QStringLiteral("Layout"), glyphSymbol(general), glyph(general)));
    rows.push_back(sub(displaysMenu_, QStringLiteral("Displays"), displaysMenu_->symbol()));
    rows.push_back(sub(profileMenu_, QStringLiteral("Tastenkürzel-Profil"), "keyboard"));
    rows.push_back(sub(workspaceMenu_, QStringLiteral("Arbeitsflächen"), "square.grid.2x2"));
    rows.push_back(MenuRow::separator());
    rows.push_back(sub(configurationMenu_, QStringLiteral("Konfiguration"), "slider.horizontal.3"));
    rows.push_back(button(QStringLiteral("Anleitung"), "book", [] { WindowPresenter::present(Scene::userGuide); }));
    rows.push_back(button(QStringLiteral("Keybindings"), "keyboard", [] { WindowPresenter::present(Scene::cheatSheet); }));
    if (!manager_.configWarnings->empty())
        rows.push_back(sub(warningsMenu_, warningsMenu_->title(), "exclamationmark.triangle"));
    // The debug rows are always there and only shown or hidden: rows added to or removed
    // from an open menu make the window system close it.
    if (isDiagnosticsModifierHeld()) debugRevealed_ = true;
    // debugRows is the index of the separator that starts the debug group. It is taken after the
    // optional warnings row, whose presence shifts it. The loop below relies on MenuRows::apply
    // making exactly one action per row up to that index.
    const auto debugRows = static_cast<qsizetype>(rows.size());
    rows.push_back(MenuRow::separator());
    rows.push_back(button(QStringLiteral("Debug \u2014 Diagnose \u2026"), "stethoscope", [] { WindowPresenter::present(Scene::diagnostics); }));
    rows.push_back(button(QStringLiteral("Debug \u2014 Einrichtung \u2026"), "checkmark.shield",
                          [] { WindowPresenter::present(Scene::macSetup); }));
    rows.push_back(MenuRow::separator());
    if (UpdateController::shared().isAvailable()) {
        // The updater shows its dialogs itself.
        rows.push_back(button(QStringLiteral("Nach Updates suchen \u2026"), "arrow.down.circle", [] { UpdateController::shared().start(); }));
    }
    rows.push_back(button(QStringLiteral("Über Mosaro \u2026"), "info.circle", [] { WindowPresenter::present(Scene::about); }));
    rows.push_back(MenuRow::separator());
    MenuRow quitRow = button(QStringLiteral("Mosaro beenden"), "power", [this] { quit(); });
    // The shortcut is only displayed on the row; eventFilter is what carries it out.
    quitRow.shortcut = quitShortcut();
    rows.push_back(std::move(quitRow));
    MenuRows::apply(*this, std::move(rows));
    const QList<QAction*> actions = this->actions();
    // Sets the visibility of the debug separator and the two debug buttons; the size bound keeps
    // the loop inside the action list.
    for (qsizetype i = debugRows; i < debugRows + 3 && i < actions.size(); ++i) actions[i]->setVisible(debugRevealed_);
}

QKeySequence StatusMenu::quitShortcut() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }

void StatusMenu::quit() {
    // The callback given to the constructor takes precedence; without one, the engine's exit
    // command runs, tagged as coming from the status menu.
    if (quit_) quit_();
    else manager_.perform(Command::exit(), OperationSource::statusMenu);
}

void StatusMenu::showEvent(QShowEvent* event) {
    QMenu::showEvent(event);
    keepOnScreen();
}

void StatusMenu::keepOnScreen() {
    // An open menu grows downwards when rows appear in it (the debug rows); near the bottom
    // of the screen, or over a panel there, it is moved up, never above the area's top.
    if (!isVisible()) return;
    QScreen* where = screen();
    if (!where) return;
    const QRect area = where->availableGeometry();
    const QRect now = geometry();
    // Example: the available area runs from y 0 to 1079 and the menu sits at y 900, 300 tall.
    // min(900, 1080 - 300) is 780, so the menu moves to 780. A menu 1200 tall gives -120, which
    // the max raises to the area's top, 0. x is clamped the same way.
    const int x = std::max(area.left(), std::min(now.x(), area.right() + 1 - now.width()));
    const int y = std::max(area.top(), std::min(now.y(), area.bottom() + 1 - now.height()));
    if (x != now.x() || y != now.y()) move(x, y);
}

void StatusMenu::rebuildLayoutMenu() {
    WindowManager& manager = manager_;
    const LayoutKind general = manager_.config->general.layout;
    std::vector<MenuRow> rows;
    for (const LayoutKind layout : allCases<LayoutKind>()) {
        MenuRow row = MenuRow::toggle(QString::number(menuNumber(layout)) + QStringLiteral("  ") + qs(displayName(layout)),
                                      general == layout, [&manager, layout](bool wanted) {
                                          // Unchecking the checked row does nothing. Choosing
                                          // another row writes the layout key of the general
                                          // section and reloads the configuration.
                                          if (!wanted) return;
                                          manager.rewriteSetting(std::string(configToken(layout)), "layout", "general");
                                          manager.reload(OperationSource::statusMenu);
                                      });
        row.symbol = glyphSymbol(layout);
        row.icon = glyph(layout);
        // Shows the key combination that switches to this layout beside the row, when the current
        // bindings define one.
        if (const auto shortcut = LayoutMenuShortcut::make(layout, *manager_.bindings))
            row.shortcut = KeyEventMapping::keySequence(*shortcut);
        rows.push_back(std::move(row));
    }
    MenuRows::apply(*layoutMenu_, std::move(rows));
}

void StatusMenu::rebuildProfileMenu() {
    WindowManager& manager = manager_;
    const KeybindingProfileKind current = manager_.config->keybinds.profile;
    std::vector<MenuRow> rows;
    for (const KeybindingProfileKind profile : allCases<KeybindingProfileKind>()) {
        // Works like the layout rows, but writes the profile key of the keybinds section.
        MenuRow row = MenuRow::toggle(qs(displayName(profile)), current == profile, [&manager, profile](bool wanted) {
            if (!wanted) return;
            manager.rewriteSetting(std::string(configToken(profile)), "profile", "keybinds");
            manager.reload(OperationSource::statusMenu);
        });
        row.symbol = "keyboard";
        row.icon = SymbolIcon::icon("keyboard");
        rows.push_back(std::move(row));
    }
    MenuRows::apply(*profileMenu_, std::move(rows));
}

void StatusMenu::rebuildWorkspaceMenu() {
    WindowManager& manager = manager_;
    const WorkspaceState& state = *manager_.state;
    std::vector<MenuRow> rows;
    // Workspaces are numbered from 1 to workspaceCount. The active one shows a check mark instead
    // of stacked squares, and each row switches to its workspace by index.
    for (std::int64_t n = 1; n <= state.workspaceCount(); ++n) {
        rows.push_back(button(QStringLiteral("Arbeitsfläche ") + QString::number(n) + countSuffix(state, n),
                              n == state.activeWorkspace ? "checkmark" : "square.on.square", [&manager, n] {
                                  manager.perform(Command::workspace(WorkspaceTarget::index(n)), OperationSource::statusMenu);
                              }));
    }
    MenuRows::apply(*workspaceMenu_, std::move(rows));
}

void StatusMenu::rebuildConfigurationMenu() {
    WindowManager& manager = manager_;
    MenuRows::apply(*configurationMenu_,
                    {button(QStringLiteral("mosaro.conf öffnen \u2026"), "doc.text", [] { WindowPresenter::openConfigurationFile(); }),
                     button(QStringLiteral("Im Dateimanager zeigen"), "folder",
                            [&manager] { manager.platform().opener.revealPath(manager.configFile().string()); }),
                     MenuRow::separator(),
                     button(QStringLiteral("Konfiguration neu laden"), "arrow.clockwise",
                            [&manager] { manager.reload(OperationSource::statusMenu); }),
                     MenuRow::separator(),
                     button(QStringLiteral("Einstellungen \u2026"), "gearshape", [] { WindowPresenter::present(Scene::settings); })});
}

void StatusMenu::rebuildWarningsMenu() {
    const auto& warnings = *manager_.configWarnings;
    // Example: three warnings give "3 Konfigurationswarnung(en)", which rebuild then uses as the
    // text of the warnings row.
    warningsMenu_->setTitle(QString::number(static_cast<qulonglong>(warnings.size())) + QStringLiteral(" Konfigurationswarnung(en)"));
    std::vector<MenuRow> rows;
    for (const ConfigWarning& warning : warnings) {
        const QString full = QString::fromStdString(warning.description());
        // Each line is cut to at most warningWidth pixels, measured for the warnings menu. Every
        // row opens the configuration file, whichever warning it shows.
        rows.push_back(button(MenuRows::literal(MenuRows::bounded(full, *warningsMenu_, warningWidth)), {},
                              [] { WindowPresenter::openConfigurationFile(); }));
    }
    MenuRows::apply(*warningsMenu_, std::move(rows));
    // The whole line where it had to be cut.
    const QList<QAction*> actions = warningsMenu_->actions();
    // Tooltips are matched to actions by position, which relies on one action per warning in the
    // same order; the size checks stop at the shorter list.
    for (std::size_t i = 0; i < warnings.size() && i < static_cast<std::size_t>(actions.size()); ++i)
        actions[static_cast<qsizetype>(i)]->setToolTip(QString::fromStdString(warnings[i].description()));
}

}  // namespace mosaro::app
