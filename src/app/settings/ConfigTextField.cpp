#include "app/settings/ConfigTextField.hpp"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "app/settings/SettingsForm.hpp"
#include "core/support/Text.hpp"

namespace mosaro::app {

// The line edit, reporting the loss of the keyboard focus within its window. A context menu
// taking the focus for a moment does not end the edit, and neither does the window losing
// its activation or closing: the row disappearing commits nothing.
class ConfigTextField::Field final : public QLineEdit {
public:
    explicit Field(ConfigTextField& owner) : QLineEdit(&owner), owner_(owner) {}

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) owner_.commitDraft();
    }

private:
    ConfigTextField& owner_;
};

ConfigTextField::ConfigTextField(const QString& title, const QString& placeholder, std::string value, int width,
                                 Commit commit, QWidget* parent)
    : QWidget(parent), title_(title), value_(std::move(value)), commit_(std::move(commit)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = new QLabel(title_, this);
    label->setTextFormat(Qt::PlainText);
    field_ = new Field(*this);
    field_->setPlaceholderText(placeholder);
    field_->setFixedWidth(width);
    field_->setClearButtonEnabled(false);
    field_->setObjectName(QStringLiteral("field:") + title_);
    field_->setText(qs(value_));
    field_->setCursorPosition(0);  // a command longer than the field shows its program, not its tail
    label->setBuddy(field_);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(field_);
    connect(field_, &QLineEdit::returnPressed, this, [this] { commitDraft(); });
}

ConfigTextField::~ConfigTextField() {
    delete field_;  // before the commit function goes
}

void ConfigTextField::setValue(std::string value) {
    value_ = std::move(value);
    if (!field_->hasFocus()) quietly(field_, [this](QLineEdit* f) {
        f->setText(qs(value_));
        f->setCursorPosition(0);
    });
}

std::string ConfigTextField::committedText(const QString& draft) {
    return text::trim(text::singleLine(utf8(draft)));
}

void ConfigTextField::commitDraft() {
    const std::string text = committedText(field_->text());
    if (text == value_) return;
    commit_(text);
}

}  // namespace mosaro::app
