/*
 * Shows the key bindings in a searchable table, with a profile picker above and a footer with
 * counts and buttons below. The profile segments are exclusive checkable buttons whose group id is
 * their index in allCases<KeybindingProfileKind>(). Checking one writes keybinds.profile, and
 * configuration changes check the matching segment again. Rows come from filtering the manager's
 * bindings by the search text. The selection is kept as an id in selection_. The footer counts
 * active and unavailable chords and enables editing only while the selected binding is among the
 * filtered rows. Editing opens a KeybindingEditorSheet held in sheet_, which the destructor
 * deletes.
 */
#include "app/settings/KeyBindingsTab.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SymbolIcon.hpp"
#include "app/WindowPresenter.hpp"
#include "app/keys/BindingList.hpp"
#include "app/keys/BindingRows.hpp"
#include "app/keys/KeybindingEditorSheet.hpp"
#include "app/keys/TextStyle.hpp"
#include "core/config/KeybindingProfileKind.hpp"
#include "engine/SettingsBinding.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {
// Converts with an explicit length, so the view need not end in a null character.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

KeyBindingsTab::KeyBindingsTab(WindowManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    setObjectName(QStringLiteral("keyBindingsTab"));
    auto* content = new QVBoxLayout(this);
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(10);

    // Profile picker: one segment per profile.
    auto* profileRow = new QHBoxLayout;
    profileRow->setSpacing(0);
    auto* profileLabel = new QLabel(QStringLiteral("Profil"), this);
    profileRow->addWidget(profileLabel);
    profileRow->addSpacing(12);
    profiles_ = new QButtonGroup(this);
    profiles_->setExclusive(true);
    // Ids count up in allCases order. Both the toggle handler and refreshProfile rely on an id
    // being the index into that list.
    int index = 0;
    for (const KeybindingProfileKind kind : allCases<KeybindingProfileKind>()) {
        auto* segment = new QPushButton(qs(displayName(kind)), this);
        segment->setObjectName(QStringLiteral("profile_") + qs(configToken(kind)));
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        // Each segment is made 16 pixels wider than its size hint.
        segment->setMinimumWidth(segment->sizeHint().width() + 16);
        profiles_->addButton(segment, index++);
        profileRow->addWidget(segment);
    }
    profileRow->addStretch(1);
    content->addLayout(profileRow);
    // idToggled fires for the segment losing its check too. Only the newly checked one writes, and
    // an id outside the list is ignored.
    connect(profiles_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked) return;
        const auto kinds = allCases<KeybindingProfileKind>();
        if (id < 0 || static_cast<std::size_t>(id) >= kinds.size()) return;
        // The write goes through the configuration binding. The config observer then runs
        // refreshProfile, which updates the summary.
        binding(manager_, [](const MosaroConfig& config) { return config.keybinds.profile; }, "profile", "keybinds")
            .set(kinds[static_cast<std::size_t>(id)]);
    });

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("profileSummary"));
    summary_->setWordWrap(true);
    summary_->setFont(TextStyle::footnote(this));
    TextStyle::setTextColour(summary_, TextStyle::secondary(this));
    content->addWidget(summary_);

    // The table and its search.
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Kürzel oder Aktion suchen"));
    search_->setClearButtonEnabled(true);
    content->addWidget(search_);
    list_ = new BindingList(this);
    content->addWidget(list_, 1);
    // Every change to the search text filters and redraws the rows.
    connect(search_, &QLineEdit::textChanged, this, [this] { refreshRows(); });
    // The selection is held as a binding id, not a row index, so it survives filtering.
    list_->onSelectionChanged = [this](const std::optional<std::string>& id) {
        selection_ = id;
        updateFooter();
    };
    list_->onEdit = [this](const ResolvedBinding& binding) { edit(binding); };

    // Footer.
    auto* footer = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));
    count_->setFont(TextStyle::caption(this));
    TextStyle::setTextColour(count_, TextStyle::secondary(this));
    edit_ = new QPushButton(SymbolIcon::icon("pencil"), QStringLiteral("Bearbeiten \u2026"), this);
    edit_->setObjectName(QStringLiteral("edit"));
    edit_->setAutoDefault(false);
    auto* open = new QPushButton(SymbolIcon::icon("doc.text"), QStringLiteral("Datei öffnen"), this);
    open->setObjectName(QStringLiteral("openFile"));
    open->setAutoDefault(false);
    footer->addWidget(count_);
    footer->addStretch(1);
    footer->addWidget(edit_);
    footer->addWidget(open);
    content->addLayout(footer);
    // selected() is empty when the selected id is no longer among the filtered rows, and the click
    // then does nothing.
    connect(edit_, &QPushButton::clicked, this, [this] {
        if (const auto binding = selected()) edit(*binding);
    });
    connect(open, &QPushButton::clicked, this, [] { WindowPresenter::openConfigurationFile(); });

    // Profile changes, a new binding table, and changed unavailable chords each redraw the part
    // that depends on them.
    configObserver_ = manager_.config.observe([this](const MosaroConfig&) { refreshProfile(); });
    bindingsObserver_ = manager_.bindings.observe([this](const KeybindingTable&) { refreshRows(); });
    unavailableObserver_ = manager_.unavailableChords.observe([this](const std::vector<UnavailableChord>&) { refreshRows(); });
    refreshProfile();
    refreshRows();
}

KeyBindingsTab::~KeyBindingsTab() {
    // The sheet is a window of its own: it goes with the tab.
    delete sheet_.data();
}

QAbstractButton* KeyBindingsTab::profileButton(int index) const { return profiles_->button(index); }

// Matches the search text against the shortcut, the action and the dispatcher.
std::vector<ResolvedBinding> KeyBindingsTab::filteredBindings() const {
    return BindingRows::filtered(manager_.bindings->bindings(), search_->text().toStdString(),
                                 BindingRows::Scope::shortcutActionAndDispatcher);
}

// Empty when nothing is selected or when the selected id is filtered out.
std::optional<ResolvedBinding> KeyBindingsTab::selected() const { return BindingRows::selected(filteredBindings(), selection_); }

void KeyBindingsTab::edit(const ResolvedBinding& binding) {
    // editing_ is set only when openInto reports that it opened the sheet. The lambda passed in
    // clears it again.
    if (KeybindingEditorSheet::openInto(this, sheet_, manager_, binding, window(), [this] { editing_.reset(); })) editing_ = binding;
}

void KeyBindingsTab::refreshProfile() {
    const KeybindingProfileKind profile = manager_.config->keybinds.profile;
    const auto kinds = allCases<KeybindingProfileKind>();
    // The blocker stops idToggled while the segments are synced, so syncing does not write the
    // profile back.
    const QSignalBlocker blocker(profiles_);
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (auto* button = profiles_->button(static_cast<int>(i))) button->setChecked(kinds[i] == profile);
    summary_->setText(qs(summary(profile)));
}

void KeyBindingsTab::refreshRows() {
    // The selection is handed over before the new rows, so the list can keep it through the
    // redraw.
    list_->setSelection(selection_);
    list_->setBindings(filteredBindings(), *manager_.unavailableChords);
    updateFooter();
}

void KeyBindingsTab::updateFooter() {
    std::size_t unavailable = 0;
    // Only unavailable chords that actually have a binding are counted. For example, with 30
    // bindings and 3 unavailable chords of which 2 are bound, the footer reads "28 aktive Kürzel,
    // 2 nicht verfügbar".
    for (const auto& chord : *manager_.unavailableChords)
        if (manager_.bindings->binding(chord.modifiers, chord.keyCode)) ++unavailable;
    const std::size_t active = manager_.bindings->count() - unavailable;
    QString count = QString::number(active) + QStringLiteral(" aktive Kürzel");
    if (unavailable > 0) count += QStringLiteral(", ") + QString::number(unavailable) + QStringLiteral(" nicht verfügbar");
    count_->setText(count + QStringLiteral(" \u00B7 Doppelklick bearbeitet"));
    // Editing is enabled only while the selected binding is visible in the filtered rows.
    edit_->setEnabled(selected().has_value());
}

}  // namespace mosaro::app
