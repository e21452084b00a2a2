/*
 * Implements the key-bindings window: a header with the profile line and the edit and open
 * buttons, a searchable BindingList, and a LookupStatusBar under it. Observers on the engine's
 * configuration, binding table and unavailable chords keep the header and the rows current. While
 * the window is shown, it filters every application event, and while it is also active, key
 * presses become lookups of the pressed chord. A found binding is selected in the table and the
 * result is reported in the status bar. An open editor sheet (editing_) suspends lookups.
 * isLookupActive_ and WindowManager::setCapturingShortcut are always switched together.
 */
#include "app/windows/CheatSheetWindow.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/SymbolIcon.hpp"
#include "app/keys/BindingList.hpp"
#include "app/keys/BindingRows.hpp"
#include "app/keys/KeyEventMapping.hpp"
#include "app/keys/KeybindingEditorSheet.hpp"
#include "app/keys/LookupStatus.hpp"
#include "app/keys/TextStyle.hpp"
#include "core/config/KeybindingProfileKind.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The return after the switch covers values outside the listed tones.
QColor colourOf(LookupStatus::Tone tone, const QWidget* widget) {
    switch (tone) {
        case LookupStatus::Tone::secondary: return TextStyle::secondary(widget);
        case LookupStatus::Tone::primary: return TextStyle::primary(widget);
        case LookupStatus::Tone::accent: return TextStyle::accent(widget);
        case LookupStatus::Tone::orange: return TextStyle::orange();
        case LookupStatus::Tone::green: return TextStyle::green();
        case LookupStatus::Tone::grey: return TextStyle::grey();
    }
    return TextStyle::primary(widget);
}

}  // namespace

// ------------------------------------------------------------------ LookupStatusBar

LookupStatusBar::LookupStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lookupStatus"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    icon_ = new QLabel(this);
    icon_->setFixedSize(16, 16);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setFont(TextStyle::callout(this));
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for two lines, so that the table above keeps its height when the message changes.
    message_->setMinimumHeight(2 * QFontMetrics(message_->font()).lineSpacing());
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(message_, 1);
    // Starting inactive with no result means the icon and the message are filled before the first
    // lookup.
    setState(false, std::nullopt);
}

QString LookupStatusBar::message() const { return message_->text(); }

// Everything comes from LookupStatus::of. The background uses alpha 0.08 for grey and 0.1 for any
// other tone, then update() repaints the rounded fill.
void LookupStatusBar::setState(bool isActive, const std::optional<ShortcutLookupResult>& lookup) {
    const LookupStatus status = LookupStatus::of(isActive, lookup);
    symbol_ = qs(status.symbol);
    icon_->setPixmap(SymbolIcon::drawn(status.symbol, colourOf(status.symbolTone, this)).pixmap(QSize(16, 16), devicePixelRatioF()));
    message_->setText(QString::fromStdString(status.message));
    TextStyle::setTextColour(message_, colourOf(status.messageTone, this));
    background_ = colourOf(status.background, this);
    background_.setAlphaF(status.background == LookupStatus::Tone::grey ? 0.08f : 0.1f);
    update();
}

// Only the rounded background is painted; the icon and message labels draw on top as children.
void LookupStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// ------------------------------------------------------------------ the window

CheatSheetWindow::CheatSheetWindow(WindowManager& manager)
    : SceneWindow(WindowPresenter::Scene::cheatSheet, QStringLiteral("Keybindings")), manager_(manager) {
    auto* content = new QVBoxLayout(this);
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(10);

    // Header: title and profile line, then the two buttons.
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Tastenkürzel"), this);
    title->setFont(TextStyle::title(this));
    profileLine_ = new QLabel(this);
    profileLine_->setObjectName(QStringLiteral("profileLine"));
    profileLine_->setFont(TextStyle::footnote(this));
    TextStyle::setTextColour(profileLine_, TextStyle::secondary(this));
    titles->addWidget(title);
    titles->addWidget(profileLine_);
    edit_ = new QPushButton(SymbolIcon::icon("pencil"), QStringLiteral("Bearbeiten \u2026"), this);
    edit_->setObjectName(QStringLiteral("edit"));
    // Auto-default is off on both buttons, so a Return press does not click them while keys are
    // being looked up.
    edit_->setAutoDefault(false);
    auto* open = new QPushButton(SymbolIcon::icon("doc.text"), QStringLiteral("Datei öffnen"), this);
    open->setObjectName(QStringLiteral("openFile"));
    open->setAutoDefault(false);
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(edit_, 0, Qt::AlignTop);
    header->addWidget(open, 0, Qt::AlignTop);
    content->addLayout(header);
    // Does nothing without a selection; refreshFooter keeps the button disabled in that case
    // anyway.
    connect(edit_, &QPushButton::clicked, this, [this] {
        if (const auto binding = selected()) edit(*binding);
    });
    connect(open, &QPushButton::clicked, this, [] { WindowPresenter::openConfigurationFile(); });

    // The table with its search.
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Suchen"));
    search_->setClearButtonEnabled(true);
    content->addWidget(search_);
    list_ = new BindingList(this);
    content->addWidget(list_, 1);
    // textChanged also fires for the programmatic clear in handle, so every change to the search
    // rebuilds the rows.
    connect(search_, &QLineEdit::textChanged, this, [this] { refreshRows(); });
    // The selection is kept as a binding id, not a row index, so it survives filtering and
    // reloads.
    list_->onSelectionChanged = [this](const std::optional<std::string>& id) {
        selection_ = id;
        refreshFooter();
    };
    list_->onEdit = [this](const ResolvedBinding& binding) { edit(binding); };

    status_ = new LookupStatusBar(this);
    content->addWidget(status_);

    configObserver_ = manager_.config.observe([this](const MosaroConfig&) { refreshHeader(); });
    // The rows follow both the binding table and the unavailable chords, because setBindings
    // receives both.
    bindingsObserver_ = manager_.bindings.observe([this](const KeybindingTable&) { refreshRows(); });
    unavailableObserver_ = manager_.unavailableChords.observe([this](const std::vector<UnavailableChord>&) { refreshRows(); });
    // At quit, the application filter is removed and the engine's capture flag cleared, even if
    // the window is never hidden.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { stopLookup(); });
    refreshHeader();
    refreshRows();

    // The window opens 140 by 80 larger than its minimum size.
    setMinimumSize(minimumWidth, minimumHeight);
    resize(minimumWidth + 140, minimumHeight + 80);
}

CheatSheetWindow::~CheatSheetWindow() {
    // stopLookup runs before anything is torn down so the application filter and the engine's
    // capture flag are not left behind. sheet_ is a QPointer, so an already deleted sheet makes
    // this delete nullptr.
    stopLookup();
    delete sheet_.data();
}

// The rows are recomputed on each call from the current table and search text, over both the
// shortcut and the action.
std::vector<ResolvedBinding> CheatSheetWindow::filtered() const {
    return BindingRows::filtered(manager_.bindings->bindings(), search_->text().toStdString(), BindingRows::Scope::shortcutAndAction);
}

// The selection is resolved against the currently filtered rows, so a selected binding hidden by
// the search counts as no selection.
std::optional<ResolvedBinding> CheatSheetWindow::selected() const { return BindingRows::selected(filtered(), selection_); }

void CheatSheetWindow::edit(const ResolvedBinding& binding) {
    // editing_ is set only when openInto reports that a sheet was opened. The close callback
    // resets it, which lets lookups resume.
    if (KeybindingEditorSheet::openInto(this, sheet_, manager_, binding, this, [this] { editing_.reset(); })) editing_ = binding;
}

// ------------------------------------------------------------------ lookup mode

void CheatSheetWindow::startMonitor() {
    // Calling this again while monitoring does nothing. Lookup starts only if the window is
    // already active; otherwise changeEvent turns it on at activation.
    if (monitoring_) return;
    qApp->installEventFilter(this);
    monitoring_ = true;
    setLookup(isActiveWindow());
}

void CheatSheetWindow::stopLookup() {
    // The filter is removed only if it was installed. The capture flag and the last result are
    // cleared only if a lookup was active.
    if (monitoring_) qApp->removeEventFilter(this);
    monitoring_ = false;
    if (isLookupActive_) {
        isLookupActive_ = false;
        manager_.setCapturingShortcut(false);
        lookup_.reset();
        refreshFooter();
    }
}

void CheatSheetWindow::setLookup(bool active) {
    // Setting the same state twice does nothing, so the engine's capture flag is switched once per
    // change. Turning lookup off drops the last result.
    if (active == isLookupActive_) return;
    isLookupActive_ = active;
    manager_.setCapturingShortcut(active);
    if (!active) lookup_.reset();
    refreshFooter();
}

bool CheatSheetWindow::handle(KeyModifiers modifiers, KeyCode keyCode) {
    // Returning false lets the key go on to its target, so typing works normally without a lookup
    // or while the editor sheet is open.
    if (!isLookupActive_ || editing_) return false;
    if (!ShortcutLookup::isLookupCandidate(modifiers, keyCode)) return false;
    const ShortcutLookupResult result = ShortcutLookup::result(modifiers, keyCode, *manager_.bindings, *manager_.unavailableChords);
    lookup_ = result;
    if (const auto* match = result.asMatch()) {
        const auto rows = filtered();
        // If the matched binding is hidden by the search, the field is cleared. That synchronous
        // textChanged rebuilds the rows, and the new selection is then applied by the setSelection
        // call after this block.
        const bool shown = std::any_of(rows.begin(), rows.end(), [&](const ResolvedBinding& b) { return b.id() == match->id; });
        if (!shown) search_->clear();  // the rows follow through the field's change
        selection_ = match->id;
    } else {
        // A lookup without a match deselects the row, so the table does not point at a binding
        // unrelated to the message.
        selection_.reset();
    }
    list_->setSelection(selection_);
    refreshFooter();
    return true;
}

bool CheatSheetWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // The filter sees events for every object, the search field included. Only key presses and
    // shortcut overrides are handled, and only during an active lookup with no editor open. A key
    // without a mapped code passes through.
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && isLookupActive_ && !editing_) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto code = KeyEventMapping::keyCode(*key);
        if (!code) return false;
        const KeyModifiers modifiers = KeyEventMapping::modifiers(key->modifiers());
        if (type == QEvent::ShortcutOverride) {
            // A looked-up combination runs no shortcut of the window; its key press follows.
            if (!ShortcutLookup::isLookupCandidate(modifiers, *code)) return false;
            event->accept();
            return true;
        }
        // A true result consumes the press, so a looked-up chord is never typed into the search
        // field.
        return handle(modifiers, *code);
    }
    return SceneWindow::eventFilter(watched, event);
}

void CheatSheetWindow::showEvent(QShowEvent* event) {
    SceneWindow::showEvent(event);
    // Monitoring starts after the base show handling, once the window is shown.
    startMonitor();
}

void CheatSheetWindow::hideEvent(QHideEvent* event) {
    // Lookup stops before the base hide handling, so a hidden window never captures keys.
    stopLookup();
    SceneWindow::hideEvent(event);
}

void CheatSheetWindow::changeEvent(QEvent* event) {
    SceneWindow::changeEvent(event);
    // Activation changes turn lookup on or off only while monitoring, so activation alone never
    // restarts it after stopLookup.
    if (event->type() == QEvent::ActivationChange && monitoring_) setLookup(isActiveWindow());
}

// ------------------------------------------------------------------ refresh

void CheatSheetWindow::refreshHeader() {
    const MosaroConfig& config = *manager_.config;
    // The profile line reads "Profil: ", the profile's display name, a middle dot, then "SUPER = "
    // and the modifier key's description.
    profileLine_->setText(QStringLiteral("Profil: ") + qs(displayName(config.keybinds.profile)) + QStringLiteral(" \u00B7 SUPER = ") +
                          QString::fromStdString(config.input.modKey.description()));
}

void CheatSheetWindow::refreshRows() {
    // The stored selection is handed to the list before the new rows. refreshFooter comes last
    // because selected() depends on the rows that were just filtered.
    list_->setSelection(selection_);
    list_->setBindings(filtered(), *manager_.unavailableChords);
    refreshFooter();
}

void CheatSheetWindow::refreshFooter() {
    // The edit button is enabled only while the selection resolves among the filtered rows.
    edit_->setEnabled(selected().has_value());
    status_->setState(isLookupActive_, lookup_);
}

}  // namespace mosaro::app
