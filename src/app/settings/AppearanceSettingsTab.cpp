/*
 * Builds the appearance tab from controls that are each bound to one key in one configuration
 * section, so editing a control writes that setting through the manager. The constructor then
 * subscribes to both the configuration and the binding table and calls refresh() once. refresh()
 * shows or hides the rows that depend on a switch. It also rewrites the texts that quote the
 * configured modifier, the marker's chord and the tray's layout name. Both subscriptions are held
 * in members, so they last as long as the tab does.
 */
#include "app/settings/AppearanceSettingsTab.hpp"

#include <QLabel>

#include "app/LocaleText.hpp"
#include "app/settings/BoundControls.hpp"
#include "app/settings/ColorRow.hpp"
#include "app/settings/GapSlider.hpp"
#include "core/keys/KeyLabel.hpp"
#include "core/layout/LayoutKind.hpp"
#include "engine/SettingsBinding.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

// Wraps a boolean binding in a BoundToggle and names it with its section-qualified key, e.g.
// "decoration.master_badge", so the toggle can be found by that key.
BoundToggle* toggle(WindowManager& manager, const QString& text, const char* key, SettingBinding<bool> value) {
    auto* box = new BoundToggle(text, manager, accessOf(std::move(value)));
    box->setObjectName(QLatin1String(key));
    return box;
}

}  // namespace

AppearanceSettingsTab::AppearanceSettingsTab(WindowManager& manager, QWidget* parent) : SettingsForm(parent), manager_(manager) {
    // Hauptfenster.
    FormSection* badge = addSection(QStringLiteral("Hauptfenster"));
    badge->addWidget(toggle(manager_, QStringLiteral("Hauptfenster kennzeichnen"), "decoration.master_badge",
                            binding(manager_, [](const MosaroConfig& c) { return c.decoration.showMasterBadge; }, "master_badge",
                                    "decoration")));
    // The binding is built once and copied into the field's callback, so every keystroke writes
    // master_badge_text in the decoration section.
    auto badgeTextBinding =
        binding(manager_, [](const MosaroConfig& c) { return c.decoration.masterBadgeText; }, "master_badge_text", "decoration");
    // Written as typed, with every change of the text.
    badgeText_ = new LiveTextField([badgeTextBinding](const std::string& text) { badgeTextBinding.set(text); });
    badgeText_->setPlaceholderText(QStringLiteral("★ Master"));
    badgeText_->setFixedWidth(160);
    badgeText_->setObjectName(QStringLiteral("decoration.master_badge_text"));
    // The row returned here is kept, not just the field, so refresh() can hide the caption and the
    // field together.
    badgeTextRow_ = badge->addRow(QStringLiteral("Beschriftung"), badgeText_);
    badgeClicks_ = badge->addWidget(toggle(manager_, QStringLiteral("Auf Mausklicks reagieren"), "decoration.master_badge_interactive",
                                           binding(manager_, [](const MosaroConfig& c) { return c.decoration.interactiveMasterBadge; },
                                                   "master_badge_interactive", "decoration")));
    badge->addFooter(QStringLiteral("Gilt für die Layouts „Master“, „Master Links“, „Master Rechts“ und „Centered Master“. "
                                    "Der Fenstertitel selbst lässt sich nicht ändern — jedes Programm setzt ihn selbst und "
                                    "schreibt ihn jederzeit neu. Mosaro legt deshalb ein schwebendes Abzeichen über die Oberkante "
                                    "des Hauptfensters.\n\n"
                                    "Reagiert das Abzeichen auf Klicks, öffnet ein Linksklick das Dashboard; mit Alt wird das "
                                    "vorige Fenster zum Hauptfenster, mit Umschalt das zuletzt fokussierte. Ein Rechtsklick oder "
                                    "ein Klick mit Strg öffnet ein Menü. Es liegt dafür mitten auf der Titelleiste und verschluckt "
                                    "dort das Ziehen und den Doppelklick des Fensters — wer beides behalten will, schaltet dies ab."));

    // Fokusrahmen.
    FormSection* ring = addSection(QStringLiteral("Fokusrahmen"));
    ring->addWidget(toggle(manager_, QStringLiteral("Aktives Fenster hervorheben"), "decoration.show_focus_ring",
                           binding(manager_, [](const MosaroConfig& c) { return c.decoration.showFocusRing; }, "show_focus_ring",
                                   "decoration")));
    // Both sliders share the platform's scheduler; the border ranges over 0–8 and the radius over
    // 0–24.
    platform::Scheduler& scheduler = manager_.platform().scheduler;
    borderSize_ = new GapSlider(
        QStringLiteral("Rahmenstärke"),
        numberBinding(manager_, [](const MosaroConfig& c) { return c.general.borderSize; }, "border_size", "general"), 0, 8, scheduler);
    ring->addWidget(borderSize_);
    rounding_ = new GapSlider(
        QStringLiteral("Eckenradius"),
        numberBinding(manager_, [](const MosaroConfig& c) { return c.decoration.rounding; }, "rounding", "decoration"), 0, 24, scheduler);
    ring->addWidget(rounding_);
    // Gives both sliders' captions a common width so their tracks line up.
    GapSlider::alignLabels({borderSize_, rounding_});
    // The three colour rows sit in an array in the order Aktiv, Inaktiv, Markierung; colorRow()
    // searches it by title.
    colors_[0] = new ColorRow(QStringLiteral("Aktiv"), binding(manager_, [](const MosaroConfig& c) { return c.decoration.activeBorderColor; },
                                                               "active_border_color", "decoration"));
    colors_[1] = new ColorRow(QStringLiteral("Inaktiv"),
                              binding(manager_, [](const MosaroConfig& c) { return c.decoration.inactiveBorderColor; },
                                      "inactive_border_color", "decoration"));
    ring->addWidget(colors_[0]);
    ring->addWidget(colors_[1]);
    // Nothing reads the key: under X11 the window manager draws the borders of the windows.
    inactiveNote_ = ring->addNote(QStringLiteral("„Inaktiv“ ändert unter X11 nichts: Die Rahmen der übrigen Fenster "
                                                 "zeichnet der Fenstermanager der Arbeitsumgebung. Die Farbe wird nur als "
                                                 "inactive_border_color gespeichert."));
    // Left empty here; refresh() fills it with the name of the configured modifier.
    ringNote_ = ring->addNote(QString());

    // Zuletzt geöffnetes Fenster.
    FormSection* newest = addSection(QStringLiteral("Zuletzt geöffnetes Fenster"));
    colors_[2] = new ColorRow(QStringLiteral("Markierung"),
                              binding(manager_, [](const MosaroConfig& c) { return c.decoration.newestBorderColor; },
                                      "newest_border_color", "decoration"));
    newest->addWidget(colors_[2]);
    // Filled by refresh() with the chord currently bound to the marker command.
    newestNote_ = newest->addNote(QString());

    // Animationen.
    FormSection* animations = addSection(QStringLiteral("Animationen"));
    animations->addWidget(toggle(manager_, QStringLiteral("Fenster animiert bewegen"), "animations.enabled",
                                 binding(manager_, [](const MosaroConfig& c) { return c.animations.enabled; }, "enabled", "animations")));
    // The slider spans 5 to 60 with a factor of 100.0; its caption receives the value in seconds
    // and formats it with two decimals through LocaleText.
    duration_ = new BoundSlider(
        manager_, accessOf(binding(manager_, [](const MosaroConfig& c) { return c.animations.duration; }, "duration", "animations")), 5,
        60, 100.0, [](double seconds) { return QStringLiteral("Dauer: ") + LocaleText::decimal(seconds, 2) + QStringLiteral(" s"); });
    duration_->setObjectName(QStringLiteral("animations.duration"));
    animations->addWidget(duration_);
    // Nothing reads the section: windows are put in place without animation.
    animationsNote_ = animations->addNote(QStringLiteral("Ändert unter X11 nichts: Mosaro setzt Fenster immer ohne Animation an "
                                                         "ihren Platz. Schalter und Dauer werden nur als enabled und duration "
                                                         "im Abschnitt animations gespeichert."));

    // Infobereich.
    FormSection* tray = addSection(QStringLiteral("Infobereich"));
    // Filled in refresh() with the display name of the configured layout.
    trayIconLayout_ = new QLabel;
    trayIconLayout_->setTextFormat(Qt::PlainText);
    tray->addRow(QStringLiteral("Symbol"), trayIconLayout_);
    tray->addNote(QStringLiteral("Das Symbol im Infobereich zeigt das aktive Layout und wird grau, sobald Tiling pausiert ist."));

    // Either subscription calls refresh(), because the notes depend on the modifier in the
    // configuration and on the chord in the binding table; the explicit call fills everything
    // before the first change arrives.
    observer_ = manager_.config.observe([this](const MosaroConfig&) { refresh(); });
    bindingsObserver_ = manager_.bindings.observe([this](const KeybindingTable&) { refresh(); });
    refresh();
}

// Returns null for a title that none of the three rows carries.
ColorRow* AppearanceSettingsTab::colorRow(const QString& title) const {
    for (ColorRow* row : colors_)
        if (row->title() == title) return row;
    return nullptr;
}

void AppearanceSettingsTab::refresh() {
    const MosaroConfig& config = *manager_.config;
    // Pushes the configured text back into the field on each configuration change, so edits made
    // elsewhere appear in the field.
    badgeText_->setStoredText(config.decoration.masterBadgeText);
    // The badge rows and the duration slider follow the stored switches. This happens when the
    // configuration reports a change, not directly when a toggle is clicked.
    badgeTextRow_->setVisible(config.decoration.showMasterBadge);
    badgeClicks_->setVisible(config.decoration.showMasterBadge);
    duration_->setVisible(config.animations.enabled);
    trayIconLayout_->setText(qs(displayName(config.general.layout)));

    // When KeyLabel returns an empty label, the note falls back to the generic word for the
    // modifier.
    const std::string modifier = KeyLabel::modifiers(config.input.modKey);
    ringNote_->setText(QStringLiteral("Der Rahmen erscheint, solange ") + qs(modifier.empty() ? std::string("der Modifier") : modifier) +
                       QStringLiteral(" gehalten wird, und liegt mittig auf der Fensterkante — halb darüber, halb daneben."));
    // The chord of the command as bound now; a profile without one leaves the command.
    QString chord = QStringLiteral("Der Befehl „marknewest“");
    for (const ResolvedBinding& b : manager_.bindings->bindings()) {
        if (b.command != Command::markNewestWindow()) continue;
        chord = qs(b.shortcutLabel());
        break;
    }
    newestNote_->setText(chord + QStringLiteral(" schaltet einen Rahmen um das Fenster ein, das zuletzt hinzugekommen ist. Er bleibt "
                                                "stehen, bis er wieder abgeschaltet wird, und wandert mit, wenn sich die Kachelung "
                                                "ändert. Eine eigene Farbe, weil beide Rahmen gleichzeitig sichtbar sein können."));
}

}  // namespace mosaro::app
