/*
 * Builds the tab for the programs the profiles launch, the editor used for the configuration file,
 * the list of unmanaged programs and a read-only list of window rules. Text fields and the
 * ignored-apps list write single keys through the manager's setSetting, and none of them edits the
 * model directly. Every part observes the configuration. The tab refreshes its own fields
 * directly, while the two sections rebuild their rows through rebuild_.request(). fields_ holds
 * the command fields in table order followed by the editor field, and refresh() relies on that
 * order.
 */
#include "app/settings/ApplicationSettingsTab.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include "app/SymbolIcon.hpp"
#include "app/WindowPresenter.hpp"
#include "app/settings/ConfigTextField.hpp"
#include "core/support/Text.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

// Takes items from the front until none remain, deleting each item's widget and then the item; a
// stretch has no widget, so only its item is deleted.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// A name as typed, on one line and without blanks and tabs at its ends.
std::string typedName(const QString& text) { return text::trim(text::singleLine(utf8(text))); }

}  // namespace

// ------------------------------------------------------------------ IgnoredAppsSection

IgnoredAppsSection::IgnoredAppsSection(WindowManager& manager, QWidget* parent)
    : FormSection(QStringLiteral("Nicht verwaltete Programme"), parent), manager_(manager), rebuild_(this, [this] { rebuild(); }) {
    // The list holds one row per ignored name; the label below stands in for it while the list is
    // empty, and rebuild() decides which of the two is visible.
    list_ = new QWidget;
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    addWidget(list_);
    empty_ = new QLabel(QStringLiteral("Keine — Mosaro fasst jedes Fenster an."));
    empty_->setTextFormat(Qt::PlainText);
    settingsStyle::setTextColour(empty_, settingsStyle::secondary(empty_));
    addWidget(empty_);

    auto* entryRow = new QWidget;
    auto* line = new QHBoxLayout(entryRow);
    line->setContentsMargins(0, 0, 0, 0);
    newEntry_ = new QLineEdit;
    newEntry_->setPlaceholderText(QStringLiteral("Programmname hinzufügen"));
    newEntry_->setObjectName(QStringLiteral("newEntry"));
    addButton_ = makeSymbolButton("plus.circle", QStringLiteral("Hinzufügen"));
    line->addWidget(newEntry_, 1);
    line->addWidget(addButton_);
    addWidget(entryRow);
    addFooter(QStringLiteral("Genauer Programmname, Groß- und Kleinschreibung beachten."));

    // Return and the button both call add(); updateAddButton keeps the button disabled while the
    // trimmed name is empty, e.g. for "   ".
    connect(newEntry_, &QLineEdit::returnPressed, this, [this] { add(); });
    connect(addButton_, &QPushButton::clicked, this, [this] { add(); });
    connect(newEntry_, &QLineEdit::textChanged, this, [this] { updateAddButton(); });
    // A change from any source, including this section's own write, rebuilds the rows through the
    // request rather than inside the observer.
    observer_ = manager_.config.observe([this](const MosaroConfig&) { rebuild_.request(); });
    rebuild();
    updateAddButton();
}

void IgnoredAppsSection::updateAddButton() { addButton_->setEnabled(!typedName(newEntry_->text()).empty()); }

// Writes the whole list back as one value, joined with ", ", into the ignore_apps key of the
// general section.
void IgnoredAppsSection::write(const std::vector<std::string>& names) {
    manager_.setSetting(text::joined(names, ", "), "ignore_apps", "general");
}

void IgnoredAppsSection::add() {
    const std::string name = typedName(newEntry_->text());
    if (name.empty()) return;
    // Copies the current list and appends with no duplicate check, so adding a name twice stores
    // it twice; the field is cleared only after the write.
    std::vector<std::string> names = manager_.config->general.ignoredApps;
    names.push_back(name);
    write(names);
    newEntry_->clear();
}

void IgnoredAppsSection::remove(const std::string& name) {
    std::vector<std::string> names = manager_.config->general.ignoredApps;
    // std::erase drops every copy of the name, so one click removes any duplicates too.
    std::erase(names, name);
    write(names);
}

void IgnoredAppsSection::rebuild() {
    // Old rows are deleted first, so repeated rebuilds do not stack rows.
    clearLayout(list_->layout());
    const auto& names = manager_.config->general.ignoredApps;
    for (const std::string& name : names) {
        auto* row = new QWidget(list_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new SymbolLabel(row);
        label->set("nosign", qs(name));
        label->setObjectName(QStringLiteral("app:") + qs(name));
        auto* minus = new QToolButton(row);
        minus->setIcon(SymbolIcon::icon("minus.circle"));
        minus->setAutoRaise(true);
        minus->setToolTip(QStringLiteral("Entfernen"));
        minus->setAccessibleName(QStringLiteral("Entfernen"));
        // The object name carries the program name, e.g. "remove:xterm", which removeButton()
        // looks up; the lambda below captures the name by value.
        minus->setObjectName(QStringLiteral("remove:") + qs(name));
        connect(minus, &QToolButton::clicked, this, [this, name] { remove(name); });
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(minus);
        list_->layout()->addWidget(row);
    }
    list_->setVisible(!names.empty());
    empty_->setVisible(names.empty());
}

// Reads back the label texts of the current rows, so the result shows what rebuild() last produced
// rather than the configuration.
std::vector<std::string> IgnoredAppsSection::shownNames() const {
    std::vector<std::string> out;
    for (auto* label : list_->findChildren<SymbolLabel*>()) out.push_back(utf8(label->text()));
    return out;
}

QToolButton* IgnoredAppsSection::removeButton(const std::string& name) const {
    return list_->findChild<QToolButton*>(QStringLiteral("remove:") + qs(name));
}

// ------------------------------------------------------------------ WindowRulesSection

WindowRulesSection::WindowRulesSection(WindowManager& manager, QWidget* parent)
    : FormSection(QStringLiteral("Fensterregeln"), parent), manager_(manager), rebuild_(this, [this] { rebuild(); }) {
    list_ = new QWidget;
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    addWidget(list_);
    edit_ = makeSymbolButton("doc.text", QStringLiteral("In der Datei bearbeiten"));
    auto* buttonRow = new QWidget;
    auto* line = new QHBoxLayout(buttonRow);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(edit_);
    line->addStretch(1);
    addWidget(buttonRow);
    addFooter(QStringLiteral("Fensterregeln bleiben der Datei vorbehalten: Sie sind mehrteilig (Aktion, Muster, Argument) und "
                             "lassen sich dort präziser schreiben als in einer Liste."));
    connect(edit_, &QPushButton::clicked, this, [] { WindowPresenter::openConfigurationFile(); });
    observer_ = manager_.config.observe([this](const MosaroConfig&) { rebuild_.request(); });
    rebuild();
}

void WindowRulesSection::rebuild() {
    clearLayout(list_->layout());
    const auto& rules = manager_.config->rules;
    // With no rules, the list gets one plain label instead of rows; shownRules() recognises that
    // case because the item is itself a QLabel.
    if (rules.empty()) {
        auto* none = new QLabel(QStringLiteral("Keine"), list_);
        settingsStyle::setTextColour(none, settingsStyle::secondary(none));
        list_->layout()->addWidget(none);
        return;
    }
    // The action column uses the system's fixed-width font; the pattern column keeps the default
    // font.
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const auto& rule : rules) {
        auto* row = new QWidget(list_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* pattern = new QLabel(qs(rule.appPattern), row);
        pattern->setTextFormat(Qt::PlainText);
        QString value = qs(configToken(rule.action));
        // When an argument is present, it follows the action's configuration token after an arrow;
        // otherwise only the token is shown.
        if (rule.argument) value += QStringLiteral(" → ") + qs(*rule.argument);
        auto* action = new QLabel(value, row);
        action->setTextFormat(Qt::PlainText);
        action->setFont(mono);
        action->setObjectName(QStringLiteral("rule"));
        line->addWidget(pattern);
        line->addStretch(1);
        line->addWidget(action);
        list_->layout()->addWidget(row);
    }
}

// Walks the layout's items in order. A row with a pattern and an action yields "pattern: action",
// and the lone label of an empty list yields its own text.
std::vector<QString> WindowRulesSection::shownRules() const {
    std::vector<QString> out;
    auto* rows = list_->layout();
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        const auto labels = row->findChildren<QLabel*>();
        if (labels.size() == 2) out.push_back(labels[0]->text() + QStringLiteral(": ") + labels[1]->text());
        else if (auto* only = qobject_cast<QLabel*>(row)) out.push_back(only->text());
    }
    return out;
}

// ------------------------------------------------------------------ ApplicationSettingsTab

namespace {

// One row of the program table: the caption, the placeholder, a pointer to the Keybinds member
// holding the command, and the key written in the keybinds section.
struct CommandField {
    const char* title;
    const char* placeholder;
    std::string MosaroConfig::Keybinds::*value;
    const char* key;
};

// The array order sets both the order of the fields on the page and the index refresh() uses to
// pair each field with its member.
const CommandField commandFields[] = {
    {"Terminal", "x-terminal-emulator", &MosaroConfig::Keybinds::terminal, "terminal"},
    {"Browser", "x-www-browser", &MosaroConfig::Keybinds::browser, "browser"},
    {"Dateimanager", "xdg-open ~", &MosaroConfig::Keybinds::fileManager, "file_manager"},
    {"Launcher", "rofi -show drun", &MosaroConfig::Keybinds::launcher, "launcher"},
    {"Editor", "gtk-launch \"$(xdg-mime query default text/plain)\"", &MosaroConfig::Keybinds::editor, "editor"},
    {"Musik", "rhythmbox", &MosaroConfig::Keybinds::music, "music"},
};

}  // namespace

ApplicationSettingsTab::ApplicationSettingsTab(WindowManager& manager, QWidget* parent) : SettingsForm(parent), manager_(manager) {
    FormSection* programs = addSection(QStringLiteral("Programme der Profile"));
    for (const CommandField& entry : commandFields) {
        const std::string key = entry.key;
        // Each field starts with the member's current value and writes its text under its own key
        // in the keybinds section; the lambda holds a copy of the key.
        auto* field = new ConfigTextField(QString::fromUtf8(entry.title), QString::fromUtf8(entry.placeholder),
                                          manager_.config->keybinds.*entry.value, 240,
                                          [this, key](const std::string& text) { manager_.setSetting(text, key, "keybinds"); });
        programs->addWidget(field);
        fields_.push_back(field);
    }
    programs->addFooter(QStringLiteral("Shell-Befehle, ausgeführt in Ihrer Login-Shell; ~ steht für Ihren Home-Ordner. Welche "
                                       "Programme x-terminal-emulator und x-www-browser starten, legt Debian mit update-alternatives "
                                       "fest; xdg-open nimmt das Programm, das die Arbeitsumgebung eingetragen hat."));

    FormSection* editor = addSection(QStringLiteral("Konfiguration öffnen mit"));
    // Created after the loop, so it is the last entry of fields_, which refresh() reaches with
    // back().
    auto* command = new ConfigTextField(QStringLiteral("Befehl"), QStringLiteral("leer = Standard-Texteditor"),
                                        manager_.config->general.configEditor, 260,
                                        [this](const std::string& text) { manager_.setSetting(text, "config_editor", "general"); });
    editor->addWidget(command);
    fields_.push_back(command);
    editor->addFooter(QStringLiteral("Leer bedeutet „xdg-open“ — das Programm, das die Arbeitsumgebung für diese Datei eingetragen "
                                     "hat, meist der Standard-Texteditor."));

    // The two sections subscribe to the configuration themselves; the tab's observer below covers
    // only the text fields.
    ignored_ = new IgnoredAppsSection(manager_);
    addSection(ignored_);
    rules_ = new WindowRulesSection(manager_);
    addSection(rules_);

    observer_ = manager_.config.observe([this](const MosaroConfig&) { refresh(); });
}

// Matches the caption, e.g. "Terminal" or "Befehl"; an unknown title gives null.
ConfigTextField* ApplicationSettingsTab::field(const QString& title) const {
    for (ConfigTextField* f : fields_)
        if (f->title() == title) return f;
    return nullptr;
}

void ApplicationSettingsTab::refresh() {
    const MosaroConfig& config = *manager_.config;
    // The first entries of fields_ match commandFields by index, so each member pointer reads the
    // matching value. The constructor does not call this, because each field was created with its
    // current value.
    for (std::size_t i = 0; i < std::size(commandFields); ++i) fields_[i]->setValue(config.keybinds.*commandFields[i].value);
    fields_.back()->setValue(config.general.configEditor);
}

}  // namespace mosaro::app
