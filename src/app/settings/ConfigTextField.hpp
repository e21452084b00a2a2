#pragma once
// A one-line text field for a configuration value that is free text (a shell command, a
// program name). Typing only changes the field's draft; an edit is handed to the owner when
// it ends, on Return or when the field loses the keyboard focus, and only when the
// trimmed draft differs from the value the configuration holds now. The owner decides what
// a commit writes.
//
// The committed text is one line: a line break (pasted text can hold one) becomes a blank
// before the blanks and tabs at both ends are trimmed, so no line break ever reaches the
// file. A new value from the configuration replaces the draft only while the field has no
// focus; while the user types, the typing stays.

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace mosaro::app {

class ConfigTextField final : public QWidget {
    Q_OBJECT

public:
    using Commit = std::function<void(const std::string&)>;

    ConfigTextField(const QString& title, const QString& placeholder, std::string value, int width, Commit commit,
                    QWidget* parent = nullptr);
    ~ConfigTextField() override;

    // The value the configuration holds now (after a reload).
    void setValue(std::string value);
    const std::string& value() const { return value_; }
    QString title() const { return title_; }
    QLineEdit* field() const { return field_; }

    // The text a draft commits: line breaks as blanks, blanks and tabs trimmed at both ends.
    static std::string committedText(const QString& draft);

private:
    class Field;
    void commitDraft();

    QString title_;
    std::string value_;
    Commit commit_;
    QLineEdit* field_ = nullptr;
};

}  // namespace mosaro::app
