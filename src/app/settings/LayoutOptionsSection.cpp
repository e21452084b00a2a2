/*
 * Builds one FormSection per layout kind, fills each with controls bound to the configuration keys
 * that layout reads, and shows only the section of the layout named in [general] layout. The
 * helpers below make the sliders, pickers and toggles: each is bound through binding or
 * numberBinding to a key and its table, and named with the layout's token plus the key. The
 * constructor creates every section first, fills them by kind, then subscribes to the
 * configuration. A later change of the layout only flips visibility and never rebuilds a control.
 */
#include "app/settings/LayoutOptionsSection.hpp"

#include <QVBoxLayout>

#include "app/LocaleText.hpp"
#include "app/settings/BoundControls.hpp"
#include "app/settings/SettingsForm.hpp"
#include "engine/SettingsBinding.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

// The controls' names carry the layout, since several layouts edit the same key.
QString nameOf(LayoutKind kind, const char* key) { return qs(configToken(kind)) + QLatin1Char(':') + QLatin1String(key); }

// Every percentage slider goes through here, so its label is always the title, then percentText of
// the current ratio, then " %". The object name is set last, from the layout and the key, because
// the same key can appear in several sections.
BoundSlider* percentSlider(WindowManager& manager, LayoutKind kind, const QString& title, const char* key,
                           SettingBinding<double> value, int minimum, int maximum) {
    auto* slider = new BoundSlider(manager, accessOf(std::move(value)), minimum, maximum, 20.0,
                                   [title](double ratio) { return title + percentText(ratio) + QStringLiteral(" %"); });
    slider->setObjectName(nameOf(kind, key));
    return slider;
}

// The master share is master.ratio, written to "mfact" in table "master". The master, masterLeft,
// masterRight and centered sections each get their own slider for this one key, so all of them
// show the same value after a reload.
BoundSlider* masterShare(WindowManager& manager, LayoutKind kind, const QString& title) {
    return percentSlider(manager, kind, title, "mfact",
                         numberBinding(manager, [](const MosaroConfig& c) { return c.master.ratio; }, "mfact", "master"), 4, 16);
}

BoundPicker<MasterNewStatus>* newWindowPicker(WindowManager& manager, LayoutKind kind) {
    BoundPicker<MasterNewStatus>::Entries entries;
    // The entries follow the order of allCases, each labelled with its displayName, so a new
    // MasterNewStatus case appears in the picker without any change here.
    for (const MasterNewStatus status : allCases<MasterNewStatus>()) entries.emplace_back(qs(displayName(status)), status);
    auto* picker = new BoundPicker<MasterNewStatus>(
        manager, entries,
        accessOf(binding(manager, [](const MosaroConfig& c) { return c.master.newStatus; }, "new_status", "master")));
    picker->setObjectName(nameOf(kind, "new_status"));
    return picker;
}

BoundToggle* toggle(WindowManager& manager, LayoutKind kind, const QString& text, const char* key, SettingBinding<bool> value) {
    auto* box = new BoundToggle(text, manager, accessOf(std::move(value)));
    box->setObjectName(nameOf(kind, key));
    return box;
}

// Shared by the master, masterLeft and masterRight sections; each call makes a separate toggle for
// the same master.pinned key.
BoundToggle* pinToggle(WindowManager& manager, LayoutKind kind) {
    return toggle(manager, kind, QStringLiteral("Hauptfenster fixieren (neue Fenster gehen in den Stapel)"), "pinned",
                  binding(manager, [](const MosaroConfig& c) { return c.master.pinned; }, "pinned", "master"));
}

}  // namespace

// The sections are created in allCases order before any block below fills them. That is the order
// of the column, and it is why sections_[kind] below always finds an existing section for each
// kind the loop covered.
LayoutOptionsSection::LayoutOptionsSection(WindowManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const LayoutKind kind : allCases<LayoutKind>()) {
        auto* section = new FormSection(qs(displayName(kind)), this);
        section->setObjectName(QStringLiteral("options:") + qs(configToken(kind)));
        sections_[kind] = section;
        column->addWidget(section);
    }

    // Dwindle.
    {
        const LayoutKind kind = LayoutKind::dwindle;
        FormSection* s = sections_[kind];
        s->addWidget(toggle(manager_, kind, QStringLiteral("Teilungsrichtung beibehalten (preserve_split)"), "preserve_split",
                            binding(manager_, [](const MosaroConfig& c) { return c.dwindle.preserveSplit; }, "preserve_split", "dwindle")));
        s->addNote(QStringLiteral("Aus: die Richtung folgt dem Seitenverhältnis der Fläche. Ein: sie wechselt starr mit der "
                                  "Baumtiefe — von Hand gebaute Anordnungen bleiben stabil."));
        auto* bias = new BoundSlider(
            manager_, accessOf(numberBinding(manager_, [](const MosaroConfig& c) { return c.dwindle.splitBias; }, "split_bias", "dwindle")),
            5, 20, 10.0, [](double v) { return QStringLiteral("Teilungsneigung: ") + LocaleText::decimal(v, 1); });
        bias->setObjectName(nameOf(kind, "split_bias"));
        s->addWidget(bias);
        s->addNote(QStringLiteral("Ab welchem Breite/Höhe-Verhältnis senkrecht statt waagerecht geteilt wird."));
    }

    // Master.
    {
        const LayoutKind kind = LayoutKind::master;
        FormSection* s = sections_[kind];
        s->addRow(QStringLiteral("Neues Fenster"), newWindowPicker(manager_, kind));
        s->addWidget(masterShare(manager_, kind, QStringLiteral("Master-Anteil: ")));
        // The setter captures the engine pointer instead of using a binding helper, because the
        // stored value is a bool that must be written as a side token.
        WindowManager* engine = &manager_;
        // Written without the settings log line: the picker's value is a side, not a token.
        auto* orientation = new BoundPicker<bool>(
            manager_, {{QStringLiteral("Master links"), true}, {QStringLiteral("Master oben"), false}},
            {[engine] { return engine->config->master.onLeft; },
             [engine](const bool& left) {
                 // A true value writes "left", false writes "top". The write comes before the
                 // reload so the reload reads the rewritten key.
                 engine->rewriteSetting(left ? "left" : "top", "orientation", "master");
                 engine->reload(OperationSource::settings);
             }});
        orientation->setObjectName(nameOf(kind, "orientation"));
        s->addRow(QStringLiteral("Ausrichtung"), orientation);
        s->addWidget(pinToggle(manager_, kind));
    }

    // Master on a fixed side.
    for (const LayoutKind kind : {LayoutKind::masterLeft, LayoutKind::masterRight}) {
        FormSection* s = sections_[kind];
        s->addWidget(masterShare(manager_, kind, QStringLiteral("Master-Anteil: ")));
        s->addRow(QStringLiteral("Neues Fenster"), newWindowPicker(manager_, kind));
        s->addWidget(pinToggle(manager_, kind));
        s->addNote(QStringLiteral("Die Seite gehört zum Layout selbst — die Ausrichtung aus dem Master-Layout (links/oben) gilt hier nicht."));
    }

    // Centered master.
    {
        const LayoutKind kind = LayoutKind::centered;
        FormSection* s = sections_[kind];
        s->addWidget(masterShare(manager_, kind, QStringLiteral("Breite des mittleren Fensters: ")));
        s->addWidget(toggle(manager_, kind, QStringLiteral("Auch bei nur zwei Fenstern mittig bleiben (always_center_master)"),
                            "always_center_master",
                            binding(manager_, [](const MosaroConfig& c) { return c.master.alwaysCenterMaster; },
                                    "always_center_master", "master")));
        s->addRow(QStringLiteral("Neues Fenster"), newWindowPicker(manager_, kind));
        s->addNote(QStringLiteral("Das erste Fenster liegt mittig, die übrigen füllen abwechselnd die rechte und die linke Spalte — "
                                  "bei drei Fenstern also je eines pro Seite."));
    }

    // Scrolling.
    {
        const LayoutKind kind = LayoutKind::scrolling;
        FormSection* s = sections_[kind];
        s->addWidget(percentSlider(
            manager_, kind, QStringLiteral("Spaltenbreite: "), "column_width",
            numberBinding(manager_, [](const MosaroConfig& c) { return c.scrolling.columnWidth; }, "column_width", "scrolling"), 4, 20));
        s->addWidget(toggle(manager_, kind, QStringLiteral("Einzelne Spalte füllt den Bildschirm (fullscreen_on_one_column)"),
                            "fullscreen_on_one_column",
                            binding(manager_, [](const MosaroConfig& c) { return c.scrolling.fullscreenOnOneColumn; },
                                    "fullscreen_on_one_column", "scrolling")));
        s->addNote(QStringLiteral("Die Spalten bilden ein endloses waagerechtes Band. Der Fokus scrollt das Band, die Spalten selbst "
                                  "ändern ihre Breite nie."));
    }

    // The grid section gets only a note, so it still appears, headed with its name, when grid is
    // the configured layout.
    sections_[LayoutKind::grid]->addNote(QStringLiteral("Das Grid-Layout hat keine weiteren Optionen — alle Zellen sind gleich groß."));

    // The subscription lives in observer_, so it ends with the section. refresh is also called
    // directly, so the first visibility is set without waiting for a configuration change.
    observer_ = manager_.config.observe([this](const MosaroConfig&) { refresh(); });
    refresh();
}

// at() throws std::out_of_range if the configured layout has no section; the constructor made one
// for every case of allCases.
FormSection* LayoutOptionsSection::shownSection() const { return sections_.at(manager_.config->general.layout); }

void LayoutOptionsSection::refresh() {
    const LayoutKind shown = manager_.config->general.layout;
    // Every section except the configured one is hidden rather than removed, so a control that is
    // reporting a change is never destroyed.
    for (const auto& [kind, section] : sections_) section->setVisible(kind == shown);
}

}  // namespace mosaro::app
