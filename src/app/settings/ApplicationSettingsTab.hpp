#pragma once
// The tab "Programme": the six program commands of the key-binding profiles, the command
// that opens the configuration file, the applications Mosaro leaves alone, and the window
// rules (read-only; they are edited in the file). Every edit is one logged settings write.

#include <QWidget>

#include <string>
#include <vector>

#include "app/settings/SettingsForm.hpp"
#include "platform/Subscription.hpp"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class ConfigTextField;

// "Nicht verwaltete Programme": one row per entry of ignore_apps with a remove button, and
// an add field. Names are matched exactly, as the window registry matches them.
class IgnoredAppsSection final : public FormSection {
    Q_OBJECT

public:
    explicit IgnoredAppsSection(WindowManager& manager, QWidget* parent = nullptr);

    // Appends the add field's text, trimmed, to the list and clears the field; a blank text
    // does nothing.
    void add();
    // Drops every entry equal to `name`.
    void remove(const std::string& name);

    QLineEdit* newEntry() const { return newEntry_; }
    QPushButton* addButton() const { return addButton_; }
    // The names the rows show, in order; empty while the list is empty.
    std::vector<std::string> shownNames() const;
    QToolButton* removeButton(const std::string& name) const;
    QLabel* emptyText() const { return empty_; }

private:
    void write(const std::vector<std::string>& names);
    void rebuild();
    void updateAddButton();

    WindowManager& manager_;
    QWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QLineEdit* newEntry_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QueuedRebuild rebuild_;
    platform::Subscription observer_;
};

// "Fensterregeln": the rules of the file in their order, and a button that opens the file.
class WindowRulesSection final : public FormSection {
    Q_OBJECT

public:
    explicit WindowRulesSection(WindowManager& manager, QWidget* parent = nullptr);
    // Each row as "pattern: value".
    std::vector<QString> shownRules() const;
    QPushButton* editButton() const { return edit_; }

private:
    void rebuild();

    WindowManager& manager_;
    QWidget* list_ = nullptr;
    QPushButton* edit_ = nullptr;
    QueuedRebuild rebuild_;
    platform::Subscription observer_;
};

class ApplicationSettingsTab final : public SettingsForm {
    Q_OBJECT

public:
    explicit ApplicationSettingsTab(WindowManager& manager, QWidget* parent = nullptr);

    // The text fields by title ("Terminal", …, "Befehl").
    ConfigTextField* field(const QString& title) const;
    IgnoredAppsSection* ignoredApps() const { return ignored_; }
    WindowRulesSection* windowRules() const { return rules_; }

private:
    void refresh();

    WindowManager& manager_;
    std::vector<ConfigTextField*> fields_;
    IgnoredAppsSection* ignored_ = nullptr;
    WindowRulesSection* rules_ = nullptr;
    platform::Subscription observer_;
};

}  // namespace mosaro::app
