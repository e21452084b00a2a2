/*
 * Builds four settings sections, each taking the WindowManager and wiring its controls to
 * configuration keys. The modifier section offers two pickers over fixed label/modifier tables.
 * The main pick rewrites input.mod_key and then reloads the engine, while the mouse pick only goes
 * through setSetting. The remote-control and MCP sections each hold one bound toggle over a
 * general key, and the remote section adds a link to status.json beside the configuration file.
 * The configuration-file section has open, reveal and reload buttons and shows the file's path. It
 * rebuilds one warning row per entry of configWarnings whenever that observable changes.
 */
#include "app/settings/GeneralSections.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/WindowPresenter.hpp"
#include "app/settings/BoundControls.hpp"
#include "engine/ConfigFileEditor.hpp"
#include "engine/SettingsBinding.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

// Short aliases for the entry tables below. Combinations are built with operator| on KeyModifiers,
// so control | option is the one value meaning both keys held.
const KeyModifiers control = KeyModifiers::control;
const KeyModifiers option = KeyModifiers::option;
const KeyModifiers command = KeyModifiers::command;

}  // namespace

// ------------------------------------------------------------------ ModifierSection

const ModifierSection::Entries& ModifierSection::mainEntries() {
    // Function-local static, built on the first call and returned by reference to the same vector
    // afterwards. The vector's order is the order in which the entries are handed to the picker.
    static const Entries entries{
        {QStringLiteral("Alt (empfohlen)"), option},
        {QStringLiteral("Strg"), control},
        {QStringLiteral("Super"), command},
        {QStringLiteral("Strg+Alt"), control | option},
        {QStringLiteral("Super+Alt"), option | command},
        {QStringLiteral("Super+Strg+Alt (Hyper)"), control | option | command},
    };
    return entries;
}

// A shorter table than the main one: it has no Super+Alt and no three-key combination.
const ModifierSection::Entries& ModifierSection::mouseEntries() {
    static const Entries entries{
        {QStringLiteral("Alt"), option},
        {QStringLiteral("Strg"), control},
        {QStringLiteral("Super"), command},
        {QStringLiteral("Strg+Alt"), control | option},
    };
    return entries;
}

ModifierSection::ModifierSection(WindowManager& manager, QWidget* parent) : FormSection(QStringLiteral("Modifier"), parent) {
    // Both lambdas capture the manager by pointer and dereference it on every read and write, so
    // the manager has to outlive the picker.
    WindowManager* engine = &manager;
    // SUPER: written without the settings log line; the reload builds the bindings again.
    auto* main = new BoundPicker<KeyModifiers>(
        manager, mainEntries(),
        {[engine] { return engine->config->input.modKey; },
         [engine](const KeyModifiers& modifiers) {
             // token turns the picked set into its configuration text, which is written as mod_key
             // under the input section. For example, a pick of "Strg+Alt" passes control | option.
             engine->rewriteSetting(ConfigRewriter::token(modifiers), "mod_key", "input");
             // The reload comes after the rewrite, so it reads the new mod_key. It is tagged with
             // OperationSource::settings like the other writes from this window.
             engine->reload(OperationSource::settings);
         }});
    // Object names follow the section.key form of the configuration key each control writes.
    main->setObjectName(QStringLiteral("input.mod_key"));
    addRow(QStringLiteral("SUPER entspricht"), main);
    addNote(QStringLiteral("Die Arbeitsumgebung belegt viele Kürzel mit Super selbst. Alt kollidiert am wenigsten."));
    // The mouse picker reads mouseModKey and writes through setSetting with no reload afterwards.
    auto* mouse = new BoundPicker<KeyModifiers>(
        manager, mouseEntries(),
        {[engine] { return engine->config->input.mouseModKey; },
         [engine](const KeyModifiers& modifiers) { engine->setSetting(ConfigRewriter::token(modifiers), "mouse_mod_key", "input"); }});
    mouse->setObjectName(QStringLiteral("input.mouse_mod_key"));
    addRow(QStringLiteral("Maus-Modifier"), mouse);
    // Nothing reads the key: under X11 the desktop's window manager moves and resizes windows
    // dragged with the mouse.
    addNote(QStringLiteral("Ändert unter X11 nichts: Fenster mit der Maus zu verschieben und zu skalieren ist Sache des "
                           "Fenstermanagers der Arbeitsumgebung und seiner eigenen Taste. Die Auswahl wird nur als "
                           "mouse_mod_key gespeichert."));
}

// ------------------------------------------------------------------ RemoteControlSection

RemoteControlSection::RemoteControlSection(WindowManager& manager, QWidget* parent)
    : FormSection(QStringLiteral("Fernsteuerung"), parent) {
    // binding builds a read/write access over general.remote_control from the getter lambda and
    // the key and section names. accessOf adapts it for the toggle.
    auto* toggle = new BoundToggle(
        QStringLiteral("Befehle über mosaro:// annehmen"), manager,
        accessOf(binding(manager, [](const MosaroConfig& c) { return c.general.remoteControlEnabled; }, "remote_control", "general")));
    toggle->setObjectName(QStringLiteral("general.remote_control"));
    addWidget(toggle);
    addNote(QStringLiteral("Skripte, Tastenkürzel der Arbeitsumgebung und andere Programme lösen Mosaro-Befehle über Adressen wie "
                           "mosaro://dispatch/movefocus?arg=l aus. Abgeschaltet verwirft Mosaro jede eintreffende Adresse und "
                           "schreibt eine Zeile ins Protokoll."));

    // The status file beside the configuration file, where the engine publishes it.
    const std::filesystem::path file = manager.configDirectory() / "status.json";
    // A margin-free row with a stretch between the caption and the link, which pushes the link to
    // the right edge.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Statusdatei"));
    title->setFont(settingsStyle::footnoteFont(title));
    // The button shows only the file name, and its tooltip shows the full path.
    statusFile_ = makeLinkButton(qs(file.filename().string()));
    statusFile_->setFont(settingsStyle::footnoteFont(statusFile_));
    statusFile_->setToolTip(qs(file.string()));
    statusFile_->setObjectName(QStringLiteral("statusFile"));
    line->addWidget(title);
    line->addStretch(1);
    line->addWidget(statusFile_);
    addWidget(row);
    // The opener is captured by reference, so the platform object must outlive the button. The
    // path is captured by value, so it outlives the constructor.
    platform::Opener& opener = manager.platform().opener;
    connect(statusFile_, &QPushButton::clicked, this, [&opener, file] { opener.revealPath(file.string()); });
}

// ------------------------------------------------------------------ MCPServerSection

MCPServerSection::MCPServerSection(WindowManager& manager, QWidget* parent) : FormSection(QStringLiteral("MCP-Server"), parent) {
    // Same pattern as the remote-control toggle, bound to general.mcp_server.
    auto* toggle = new BoundToggle(
        QStringLiteral("KI-Assistenten über mosaro-mcp zulassen"), manager,
        accessOf(binding(manager, [](const MosaroConfig& c) { return c.general.mcpServerEnabled; }, "mcp_server", "general")));
    toggle->setObjectName(QStringLiteral("general.mcp_server"));
    addWidget(toggle);
    addNote(QStringLiteral("Eingeschaltet kann ein MCP-Client — etwa Claude Code — die Fensteranordnung samt Fenstertiteln lesen "
                           "und Fenster anordnen. Programme starten, Fenster schließen und Mosaro beenden kann er nicht. "
                           "Abgeschaltet beantwortet der Server jeden Aufruf mit einem Hinweis auf diesen Schalter."));
}

// ------------------------------------------------------------------ ConfigFileSection

ConfigFileSection::ConfigFileSection(WindowManager& manager, QWidget* parent)
    : FormSection(QStringLiteral("Konfigurationsdatei"), parent), manager_(manager), rebuild_(this, [this] { rebuildWarnings(); }) {
    auto* buttons = new QWidget;
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    open_ = makeSymbolButton("doc.text", QStringLiteral("mosaro.conf öffnen"));
    reveal_ = makeSymbolButton("folder", QStringLiteral("Im Dateimanager zeigen"));
    reload_ = makeSymbolButton("arrow.clockwise", QStringLiteral("Neu laden"));
    line->addWidget(open_);
    line->addWidget(reveal_);
    line->addWidget(reload_);
    line->addStretch(1);
    addWidget(buttons);
    // Opening goes through WindowPresenter. Reveal and reload go through manager_, a reference
    // member, so the manager must outlive the section.
    connect(open_, &QPushButton::clicked, this, [] { WindowPresenter::openConfigurationFile(); });
    connect(reveal_, &QPushButton::clicked, this,
            [this] { manager_.platform().opener.revealPath(manager_.configFile().string()); });
    connect(reload_, &QPushButton::clicked, this, [this] { manager_.reload(OperationSource::settings); });

    // Plain text, so a path containing markup characters is shown literally rather than parsed as
    // rich text.
    path_ = new QLabel(qs(manager_.configFile().string()), this);
    path_->setTextFormat(Qt::PlainText);
    path_->setWordWrap(true);
    path_->setFont(settingsStyle::captionFont(path_));
    settingsStyle::setTextColour(path_, settingsStyle::tertiary(path_));
    makeSelectable(path_);
    footer()->addWidget(path_);
    // The warnings container sits in the footer under the path. Its QVBoxLayout is the one
    // rebuildWarnings casts back to.
    warnings_ = new QWidget(this);
    auto* list = new QVBoxLayout(warnings_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    footer()->addWidget(warnings_);

    // The observer does not rebuild the rows itself; it asks rebuild_, whose callback set up in
    // the initializer list runs rebuildWarnings.
    observer_ = manager_.configWarnings.observe([this](const std::vector<ConfigWarning>&) { rebuild_.request(); });
    // Builds rows for the warnings already present, without waiting for the observable to change.
    rebuildWarnings();
}

void ConfigFileSection::rebuildWarnings() {
    // The static_cast relies on the constructor having given warnings_ a QVBoxLayout.
    auto* list = static_cast<QVBoxLayout*>(warnings_->layout());
    // takeAt(0) until it returns null empties the layout. For each item the row widget is deleted
    // first (deleting a null widget does nothing), then the layout item itself.
    while (QLayoutItem* item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // One SymbolLabel per warning, in the vector's order. warningTexts later reads them back in
    // that same order.
    for (const ConfigWarning& warning : *manager_.configWarnings) {
        auto* row = new SymbolLabel(warnings_);
        row->textLabel()->setFont(settingsStyle::captionFont(row));
        row->textLabel()->setWordWrap(true);
        row->set("exclamationmark.triangle", qs(warning.description()), settingsStyle::orange);
        list->addWidget(row);
    }
    // With no warnings the container is hidden, and the footer shows only the path.
    warnings_->setVisible(!manager_.configWarnings->empty());
}

std::vector<QString> ConfigFileSection::warningTexts() const {
    std::vector<QString> out;
    auto* list = warnings_->layout();
    // dynamic_cast yields null for any layout item that is not a SymbolLabel, so such items are
    // skipped rather than read.
    for (int i = 0; i < list->count(); ++i)
        if (auto* row = dynamic_cast<SymbolLabel*>(list->itemAt(i)->widget())) out.push_back(row->text());
    return out;
}

}  // namespace mosaro::app
