/*
 * Builds the general settings tab from sections stacked in a SettingsForm: status, layout and its
 * options, gaps, workspaces and windows, modifiers, remote control, MCP server, start, and
 * configuration file. Most controls are bound to one configuration key through binding or
 * numberBinding. The tiling switch instead calls applyEnabled, and the login switch talks to the
 * platform's login item. StatusSection observes isEnabled, state and lastCommand and redraws its
 * rows in refresh. It asks about the desktop's window manager again only when a different one runs
 * or the section is shown. The tab observes config to refresh the layout texts and the approval
 * hint, and rechecks the hint on each show.
 */
#include "app/settings/GeneralSettingsTab.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/XdgAutostartLoginItem.hpp"
#include "app/settings/BoundControls.hpp"
#include "app/settings/GapSlider.hpp"
#include "app/settings/GeneralSections.hpp"
#include "app/settings/LayoutOptionsSection.hpp"
#include "core/layout/LayoutKind.hpp"
#include "engine/SettingsBinding.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

// Plain text, so numbers and command strings are shown literally.
QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A compositor lets the overlays blend with what lies below; without one they are drawn
// opaque. Neither is a fault.
void showCompositor(SymbolLabel* label, platform::CaptureService& capture) {
    // A missing compositor is shown in the secondary colour with an info symbol, not the orange
    // warning used for a missing window manager.
    if (!capture.compositingManagerRuns()) label->set("info.circle", QStringLiteral("läuft nicht"), settingsStyle::secondary(label));
    else label->set("checkmark.seal", QStringLiteral("läuft"), settingsStyle::green);
}

}  // namespace

// ------------------------------------------------------------------ StatusSection

StatusSection::StatusSection(WindowManager& manager, QWidget* parent)
    : FormSection(QStringLiteral("Status"), parent), manager_(manager) {
    windowManager_ = new SymbolLabel;
    windowManager_->setToolTip(QStringLiteral("Mosaro ordnet die Fenster über den Fenstermanager der Arbeitsumgebung an. Läuft "
                                              "keiner, starte ihn (oder starte ihn neu)."));
    addRow(QStringLiteral("Fenstermanager (EWMH)"), windowManager_);
    compositor_ = new SymbolLabel;
    compositor_->setToolTip(QStringLiteral("Mit einem Compositor zeichnet Mosaro seine Overlays durchscheinend und mit weichen "
                                           "Rändern; ohne ihn deckend."));
    addRow(QStringLiteral("Compositor"), compositor_);
    tiling_ = new QCheckBox(QStringLiteral("Tiling aktiv"));
    tiling_->setObjectName(QStringLiteral("tiling"));
    addWidget(tiling_);
    // The value labels are parented to the section, unlike the SymbolLabels, which get their
    // parent when added to a row.
    managedWindows_ = valueLabel(this);
    addRow(QStringLiteral("Verwaltete Fenster"), managedWindows_);
    activeWorkspace_ = valueLabel(this);
    addRow(QStringLiteral("Aktive Arbeitsfläche"), activeWorkspace_);
    lastCommand_ = valueLabel(this);
    makeSelectable(lastCommand_);
    // addRow returns the whole row, which is kept so refresh can hide the caption together with
    // the value while no command has run.
    lastCommandRow_ = addRow(QStringLiteral("Letzter Befehl"), lastCommand_);

    // A user click reaches setTiling. refresh later sets the box back to whatever the engine
    // reports.
    connect(tiling_, &QCheckBox::toggled, this, [this](bool on) { setTiling(on); });
    // Any of the three observables redraws the whole section. The subscriptions are held in
    // observers_.
    observers_[0] = manager_.isEnabled.observe([this](const bool&) { refresh(); });
    observers_[1] = manager_.state.observe([this](const WorkspaceState&) { refresh(); });
    observers_[2] = manager_.lastCommand.observe([this](const std::optional<std::string>&) { refresh(); });
    // The full read comes first, so the name and compositor are filled in at construction. The
    // following refresh calls refreshDesktop(false), which returns early because the same window
    // manager was just stored.
    refreshDesktop(true);
    refresh();
}

void StatusSection::setTiling(bool on) {
    // Acts only when the wish differs from the engine's value, and runs under the settings source.
    // The refresh afterwards syncs the box with isEnabled; if the engine did not take the change,
    // the box returns to its old state.
    if (on != *manager_.isEnabled) manager_.runUnder(OperationSource::settings, [&] { manager_.applyEnabled(on); });
    refresh();
}

void StatusSection::showEvent(QShowEvent* event) {
    FormSection::showEvent(event);
    // Each show rereads the window manager's name and the compositor, which may have changed while
    // the window was hidden.
    refreshDesktop(true);
}

void StatusSection::refreshDesktop(bool readAfresh) {
    // The desktop's window manager: Mosaro asks, it moves. Without one nothing moves at all.
    // Which one runs is known without asking the server; its name and the compositor are
    // asked for when the section is shown, or when another window manager runs.
    platform::WindowService& windows = manager_.platform().windows;
    // An empty optional means no window manager runs.
    const std::optional<std::uint64_t> running = windows.windowManager();
    // The outer optional of shownWindowManager_ is empty until the first reading, so that reading
    // always proceeds. Later, if 42 is shown and 42 still runs, the call returns. If nothing runs
    // anymore, nullopt differs from 42 and the row switches to the orange state.
    if (!readAfresh && shownWindowManager_ && *shownWindowManager_ == running) return;
    shownWindowManager_ = running;
    if (!running) {
        windowManager_->set("exclamationmark.triangle", QStringLiteral("läuft nicht"), settingsStyle::orange);
    } else {
        const auto name = windows.windowManagerName();
        // When the name cannot be read, the row still says the manager is running, just without a
        // name.
        windowManager_->set("checkmark.seal", name ? QStringLiteral("läuft: ") + qs(*name) : QStringLiteral("läuft"),
                            settingsStyle::green);
    }
    // The compositor is only read on a full read, never on the state-driven refreshes.
    if (readAfresh) showCompositor(compositor_, manager_.platform().capture);
}

void StatusSection::refresh() {
    refreshDesktop(false);
    const bool enabled = *manager_.isEnabled;
    // The box always mirrors isEnabled, so after setTiling it shows the engine's value rather than
    // the raw click.
    quietly(tiling_, [enabled](QCheckBox* box) { box->setChecked(enabled); });
    managedWindows_->setText(QString::number(manager_.state->allManagedWindows().size()));
    activeWorkspace_->setText(QString::number(manager_.state->activeWorkspace));
    const auto& command = *manager_.lastCommand;
    // The row stays hidden until a command has been recorded, and its text is cleared at the same
    // time.
    lastCommandRow_->setVisible(command.has_value());
    lastCommand_->setText(command ? qs(*command) : QString());
}

// ------------------------------------------------------------------ GeneralSettingsTab

GeneralSettingsTab::GeneralSettingsTab(WindowManager& manager, QWidget* parent) : SettingsForm(parent), manager_(manager) {
    status_ = new StatusSection(manager_);
    addSection(status_);

    // Layout.
    FormSection* layout = addSection(QStringLiteral("Layout"));
    BoundPicker<LayoutKind>::Entries layouts;
    // One entry per LayoutKind in allCases order, each labelled with its displayName.
    for (const LayoutKind kind : allCases<LayoutKind>()) layouts.emplace_back(qs(displayName(kind)), kind);
    auto* algorithm = new BoundPicker<LayoutKind>(
        manager_, layouts, accessOf(binding(manager_, [](const MosaroConfig& c) { return c.general.layout; }, "layout", "general")));
    algorithm->setObjectName(QStringLiteral("general.layout"));
    layout->addRow(QStringLiteral("Algorithmus"), algorithm);
    // summary_ and signature_ start empty and are filled by refreshLayoutTexts from the configured
    // layout.
    summary_ = layout->addNote(QString());
    auto* signatureTitle = makeFootnote(QStringLiteral("Wichtigste Option"));
    signatureTitle->setWordWrap(false);
    signature_ = makeFootnote(QString());
    signature_->setWordWrap(false);
    // Caption on the left, the layout's most important option on the right, separated by a
    // stretch.
    auto* signatureRow = new QWidget;
    auto* signatureLine = new QHBoxLayout(signatureRow);
    signatureLine->setContentsMargins(0, 0, 0, 0);
    signatureLine->addWidget(signatureTitle);
    signatureLine->addStretch(1);
    signatureLine->addWidget(signature_);
    layout->addWidget(signatureRow);
    auto* fullscreen = new BoundToggle(
        QStringLiteral("Einzelnes Fenster füllt den Bildschirm (single_window_fullscreen)"), manager_,
        accessOf(binding(manager_, [](const MosaroConfig& c) { return c.general.singleWindowFullscreen; },
                         "single_window_fullscreen", "general")));
    fullscreen->setObjectName(QStringLiteral("general.single_window_fullscreen"));
    layout->addWidget(fullscreen);
    layout->addNote(QStringLiteral("Aus: Das erste Fenster auf einem leeren Bildschirm bekommt sofort seinen späteren Platz im "
                                   "Layout und springt nicht, sobald ein zweites dazukommt. Scrolling folgt seiner eigenen Option."));

    // The layout options section is added as a plain widget, not through addSection.
    addWidget(new LayoutOptionsSection(manager_));

    // Gaps.
    FormSection* gaps = addSection(QStringLiteral("Abstände"));
    // Both sliders share the platform scheduler.
    platform::Scheduler& scheduler = manager_.platform().scheduler;
    // The sliders run 0–40 between windows and 0–80 at the screen edge.
    gapsIn_ = new GapSlider(QStringLiteral("Zwischen Fenstern"),
                            numberBinding(manager_, [](const MosaroConfig& c) { return c.general.gapsIn; }, "gaps_in", "general"),
                            0, 40, scheduler);
    gapsOut_ = new GapSlider(QStringLiteral("Zum Bildschirmrand"),
                             numberBinding(manager_, [](const MosaroConfig& c) { return c.general.gapsOut; }, "gaps_out", "general"),
                             0, 80, scheduler);
    // Gives both sliders' labels the same width, so the two tracks start at the same place.
    GapSlider::alignLabels({gapsIn_, gapsOut_});
    gaps->addWidget(gapsIn_);
    gaps->addWidget(gapsOut_);

    // Workspaces and windows.
    FormSection* workspaces = addSection(QStringLiteral("Arbeitsflächen & Fenster"));
    // Steps from 1 to 20 workspaces. The label is built from the value, so 4 reads "Anzahl
    // Arbeitsflächen: 4".
    auto* count = new BoundStepper(
        manager_,
        accessOf(binding(manager_, [](const MosaroConfig& c) { return c.general.workspaceCount; }, "workspace_count", "general")),
        1, 20, [](std::int64_t n) { return QStringLiteral("Anzahl Arbeitsflächen: ") + QString::number(n); });
    count->setObjectName(QStringLiteral("general.workspace_count"));
    workspaces->addWidget(count);
    using Hide = MosaroConfig::HideStrategy;
    // Two strategies, each with a German label, written as hide_strategy.
    auto* hide = new BoundPicker<Hide>(
        manager_, {{QStringLiteral("Minimieren, Platz merken"), Hide::offscreen}, {QStringLiteral("Minimieren"), Hide::minimize}},
        accessOf(binding(manager_, [](const MosaroConfig& c) { return c.general.hideStrategy; }, "hide_strategy", "general")));
    hide->setObjectName(QStringLiteral("general.hide_strategy"));
    workspaces->addRow(QStringLiteral("Inaktive Fenster"), hide);
    workspaces->addNote(QStringLiteral("Fenster anderer Arbeitsflächen werden in beiden Fällen minimiert; nach einem Absturz von "
                                       "Mosaro holen Sie sie aus der Fensterliste der Arbeitsumgebung zurück."));
    auto* focus = new BoundToggle(
        QStringLiteral("Fokus folgt der Maus"), manager_,
        accessOf(binding(manager_, [](const MosaroConfig& c) { return c.general.focusFollowsMouse; }, "focus_follows_mouse", "general")));
    focus->setObjectName(QStringLiteral("general.focus_follows_mouse"));
    workspaces->addWidget(focus);
    // Nothing reads the key: under X11 the desktop's window manager decides where the focus goes.
    focusNote_ = workspaces->addNote(QStringLiteral("Ändert unter X11 nichts: Ob der Fokus dem Mauszeiger folgt, stellt der "
                                                    "Fenstermanager der Arbeitsumgebung ein. Der Schalter wird nur als "
                                                    "focus_follows_mouse gespeichert."));

    // These three sections build their own bound controls from the manager.
    addSection(new ModifierSection(manager_));
    addSection(new RemoteControlSection(manager_));
    addSection(new MCPServerSection(manager_));

    // Start.
    FormSection* start = addSection(QStringLiteral("Start"));
    launchAtLogin_ = new QCheckBox(QStringLiteral("Mosaro bei der Anmeldung starten"));
    launchAtLogin_->setObjectName(QStringLiteral("launchAtLogin"));
    // Read once when the window's content is made; not read again while it stays open.
    launchAtLogin_->setChecked(manager_.platform().loginItem.status() == platform::LoginItemStatus::enabled);
    start->addWidget(launchAtLogin_);
    approvalHint_ = new SymbolLabel;
    approvalHint_->set("exclamationmark.triangle",
                       QStringLiteral("In der Sitzungsverwaltung der Arbeitsumgebung unter „Autostart“ freigeben."), settingsStyle::orange);
    approvalHint_->textLabel()->setFont(settingsStyle::footnoteFont(approvalHint_));
    approvalHint_->textLabel()->setWordWrap(true);
    start->addWidget(approvalHint_);
    // The checkbox goes to the login item, not to the configuration file. The hint is rechecked
    // afterwards, because the new state may need approval.
    connect(launchAtLogin_, &QCheckBox::toggled, this, [this](bool on) {
        LoginItemController::setEnabled(manager_.platform().loginItem, on);
        refreshApprovalHint();
    });

    addSection(new ConfigFileSection(manager_));

    // A configuration change may switch the layout, so the summary and signature option are
    // rebuilt. The approval hint is rechecked too.
    observer_ = manager_.config.observe([this](const MosaroConfig&) {
        refreshLayoutTexts();
        refreshApprovalHint();
    });
    // Fills the texts and the hint once at construction.
    refreshLayoutTexts();
    refreshApprovalHint();
}

// Reads the layout from the current configuration, not from the picker, so the text follows
// reloads as well as picks.
void GeneralSettingsTab::refreshLayoutTexts() {
    const LayoutKind kind = manager_.config->general.layout;
    summary_->setText(qs(mosaro::summary(kind)));
    signature_->setText(qs(mosaro::signatureOption(kind)));
}

void GeneralSettingsTab::refreshApprovalHint() {
    // The hint shows only for requiresApproval. Enabled and any other status hide it.
    approvalHint_->setVisible(manager_.platform().loginItem.status() == platform::LoginItemStatus::requiresApproval);
}

void GeneralSettingsTab::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    // The login item's status can change outside the program, so it is read again on every show.
    refreshApprovalHint();
}

}  // namespace mosaro::app
