/*
 * Builds the window-modal sheet that edits one binding: a summary grid filled from the model, the
 * ShortcutRecorder with its record button and hint, and the reset, cancel and save buttons, which
 * act through the WindowManager. The model holds all the state. Every change (a capture, a
 * recording toggle, a config or binding-table notification) ends in refresh, which pushes the
 * model into the recorder, hint, save button and sheet height. setRecording switches the manager's
 * shortcut capture on and off, and finish switches it off once, from the destructor, hideEvent or
 * application quit. openInto keeps at most one sheet per host slot and deletes the sheet after it
 * finishes.
 */
#include "app/keys/KeybindingEditorSheet.hpp"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SymbolIcon.hpp"
#include "app/keys/ShortcutRecorder.hpp"
#include "app/keys/TextStyle.hpp"
#include "engine/WindowManager.hpp"

namespace mosaro::app {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Captions in the summary grid use the secondary text colour, so the values stand out.
QLabel* rowLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    TextStyle::setTextColour(label, TextStyle::secondary(parent));
    return label;
}

}  // namespace

KeybindingEditorSheet::KeybindingEditorSheet(WindowManager& manager, ResolvedBinding binding, QWidget* parent)
    : QDialog(parent, Qt::Sheet), manager_(manager), model_(std::move(binding)) {
    setObjectName(QStringLiteral("keybindingEditor"));
    setWindowTitle(QStringLiteral("Tastenkürzel bearbeiten"));
    setWindowModality(Qt::WindowModal);

    auto* content = new QVBoxLayout(this);
    content->setSpacing(18);
    content->setContentsMargins(20, 20, 20, 20);

    auto* title = new QLabel(QStringLiteral("Tastenkürzel bearbeiten"), this);
    title->setFont(TextStyle::title(this));
    content->addWidget(title);

    // What the binding is.
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    grid->setContentsMargins(12, 12, 12, 12);
    auto* action = new QLabel(qs(model_.actionText()), box);
    QFont bold = action->font();
    bold.setBold(true);
    action->setFont(bold);
    action->setWordWrap(true);
    auto* dispatcher = new QLabel(qs(model_.dispatcherText()), box);
    dispatcher->setFont(TextStyle::monospaced(this));
    dispatcher->setWordWrap(true);
    auto* previous = new QLabel(qs(model_.previousChord()), box);
    QFont monoBold = TextStyle::monospaced(this);
    monoBold.setBold(true);
    previous->setFont(monoBold);
    // The source label starts empty because its text depends on the config; refresh fills it and
    // updates it when the profile changes.
    source_ = new QLabel(box);
    // Each caption is paired with its value label, and the array order gives grid rows 0 to 3.
    const std::pair<const char*, QLabel*> rows[] = {
        {"Aktion", action}, {"Dispatcher", dispatcher}, {"Bisher", previous}, {"Quelle", source_}};
    int row = 0;
    for (const auto& [name, value] : rows) {
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(rowLabel(QString::fromUtf8(name), box), row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1);  // the whole column: a wrapping value wraps only when it must
        ++row;
    }
    // Only the value column stretches, so the captions keep their width and the values get all
    // spare space.
    grid->setColumnStretch(1, 1);
    content->addWidget(box);

    // The new chord.
    auto* chord = new QVBoxLayout;
    chord->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Neues Kürzel"), this);
    // Reuses the bold copy of the action label's font.
    heading->setFont(bold);
    chord->addWidget(heading);
    auto* recorderRow = new QHBoxLayout;
    recorder_ = new ShortcutRecorder(this);
    recorder_->setFixedSize(200, 32);
    // The button gets only an icon here; refresh sets its text to match the recording state.
    record_ = new QPushButton(SymbolIcon::icon("record.circle"), QString(), this);
    record_->setObjectName(QStringLiteral("record"));
    // With auto-default off, a focused button does not take over Return, which stays with
    // "Speichern", the only default button.
    record_->setAutoDefault(false);
    recorderRow->addWidget(recorder_);
    recorderRow->addWidget(record_);
    recorderRow->addStretch(1);
    chord->addLayout(recorderRow);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setWordWrap(true);
    hint_->setFont(TextStyle::footnote(this));
    hint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    chord->addWidget(hint_);
    content->addLayout(chord);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    content->addWidget(divider);

    auto* buttons = new QHBoxLayout;
    if (model_.offersReset()) {
        reset_ = new QPushButton(SymbolIcon::icon("arrow.uturn.backward"), QStringLiteral("Auf Profilwert zurücksetzen"), this);
        reset_->setObjectName(QStringLiteral("reset"));
        reset_->setAutoDefault(false);
        buttons->addWidget(reset_);
        connect(reset_, &QPushButton::clicked, this, [this] {
            manager_.resetBinding(model_.binding());
            accept();
        });
    }
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    save_->setObjectName(QStringLiteral("save"));
    save_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save_);
    content->addLayout(buttons);

    // The same button starts and cancels a recording.
    connect(record_, &QPushButton::clicked, this, [this] { setRecording(!model_.isRecording); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] {
        // save_ is enabled only when canSave sees a key, but the handler checks again before
        // dereferencing keyCode.
        if (!model_.keyCode) return;
        manager_.saveBinding(model_.binding(), model_.modifiers, *model_.keyCode);
        accept();
    });
    // The recorder's callbacks go through the sheet so that the model and the manager's capture
    // state change together.
    recorder_->onCapture = [this](KeyModifiers modifiers, KeyCode keyCode) { captured(modifiers, keyCode); };
    recorder_->onCancel = [this] { setRecording(false); };

    // These observers run refresh when the config or the binding table changes, so a reload after
    // a save or an outside edit updates the source row, the conflict hint and the save button.
    configObserver_ = manager_.config.observe([this](const MosaroConfig&) { refresh(); });
    bindingsObserver_ = manager_.bindings.observe([this](const KeybindingTable&) { refresh(); });
    // Quitting the application with the sheet open gives the hot keys back as well.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { finish(); });

    // The width is fixed so that refresh can work out the height for this one width.
    setFixedWidth(sheetWidth);
    // The first refresh fills the source row, the recorder label, the hint and the height.
    refresh();
}

// Covers a sheet destroyed mid-recording without being hidden first; finish returns at once if it
// already ran.
KeybindingEditorSheet::~KeybindingEditorSheet() { finish(); }

void KeybindingEditorSheet::setRecording(bool recording) {
    // Returning on no change avoids a second setCapturingShortcut call for the same state.
    if (model_.isRecording == recording) return;
    model_.isRecording = recording;
    // A new recording clears finished_, so a later hide or destruction releases the capture again.
    if (recording) finished_ = false;
    manager_.setCapturingShortcut(recording);
    refresh();
}

// The chord is set directly rather than through the model's capture. That method clears
// isRecording first, which would make setRecording(false) return early and leave the manager
// capturing.
void KeybindingEditorSheet::captured(KeyModifiers modifiers, KeyCode keyCode) {
    model_.modifiers = modifiers;
    model_.keyCode = keyCode;
    if (model_.isRecording) setRecording(false);
    else refresh();
}

void KeybindingEditorSheet::finish() {
    // The guard makes the destructor after hideEvent, or after aboutToQuit, do nothing a second
    // time.
    if (finished_) return;
    finished_ = true;
    model_.isRecording = false;
    // Passing false makes the recorder drop its focus and keyboard grab. refresh is not called,
    // since the sheet may be going away.
    recorder_->setState(model_.modifiers, model_.keyCode, false);
    manager_.setCapturingShortcut(false);
}

void KeybindingEditorSheet::refresh() {
    const MosaroConfig& config = *manager_.config;
    const KeybindingTable& table = *manager_.bindings;
    source_->setText(qs(model_.sourceText(config)));
    recorder_->setState(model_.modifiers, model_.keyCode, model_.isRecording);
    record_->setText(model_.isRecording ? QStringLiteral("Abbrechen") : QStringLiteral("Aufzeichnen"));
    hint_->setText(qs(model_.hint(config, table)));
    // Only a conflict is coloured orange. The no-modifier warning keeps the secondary colour, even
    // though its text carries the warning sign.
    TextStyle::setTextColour(hint_, model_.hintIsWarning(table) ? TextStyle::orange() : TextStyle::secondary(this));
    save_->setEnabled(model_.canSave(table));
    // The height follows the content at the fixed width (a long hint takes more lines).
    if (QLayout* content = layout()) {
        // A hint that wraps onto more lines at 480 raises the height-for-width, so the sheet
        // grows; without height-for-width the size hint is used, and the result never drops below
        // the minimum size.
        const int height = content->hasHeightForWidth() ? content->totalHeightForWidth(sheetWidth) : content->totalSizeHint().height();
        setFixedHeight(std::max(height, content->totalMinimumSize().height()));
    }
}

void KeybindingEditorSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Another window in front ends a recording: the hot keys must not stay off behind it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && model_.isRecording) setRecording(false);
}

void KeybindingEditorSheet::hideEvent(QHideEvent* event) {
    // Runs before the base handler. accept, reject and Escape all hide the dialog, so each of them
    // gives the hot keys back here.
    finish();
    QDialog::hideEvent(event);
}

bool KeybindingEditorSheet::openInto(QObject* host, QPointer<KeybindingEditorSheet>& slot, WindowManager& manager,
                                     const ResolvedBinding& binding, QWidget* parent, std::function<void()> closed) {
    // A non-null slot means the earlier sheet has not finished yet.
    if (slot) return false;
    auto* sheet = new KeybindingEditorSheet(manager, binding, parent);
    slot = sheet;
    // Capturing the slot's address is only valid while the host lives. The connection uses host as
    // its context, so Qt drops it when the host is destroyed.
    QPointer<KeybindingEditorSheet>* where = &slot;
    connect(sheet, &QDialog::finished, host, [where, sheet, closed = std::move(closed)] {
        // The slot is cleared only if it still points at this sheet and not at a newer one.
        if (*where == sheet) where->clear();
        if (closed) closed();
        // finished is emitted from inside the sheet's own call, so the sheet is deleted after that
        // call returns.
        sheet->deleteLater();
    });
    // open shows the sheet window-modal and returns at once.
    sheet->open();
    return true;
}

}  // namespace mosaro::app
