#pragma once
// The program's About page, shown as the settings' last tab (scrolling) and in the About
// window (440 points wide, never scrolling): the icon, the name with version and build, one
// sentence on what the program is, a small grid of facts, links, buttons for the guide and
// the key-binding overview, and the copyright line. It needs no engine.

#include <QString>
#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace mosaro::app {

// Facts about this build and the product's addresses.
struct AppInfo {
    // Set by the build system; a missing value falls back to "0.6.0" and "1".
    static std::string version();
    static std::string build();
    static std::string copyright();
    static QString website();
    static QString releaseNotes();
    static QString download();
    static QString author();
    // The operating system's name and version as the system gives it (os-release), e.g.
    // "Debian GNU/Linux 12 (bookworm)".
    static QString operatingSystem();
    // "Version 1.2.3 (Build 45)".
    static QString versionLine(const std::string& version, const std::string& build);
    // The value of the "Updates" row: the host of the update feed, or that there is none.
    static QString updatesText(const QString& feedAddress);
};

class AboutView final : public QWidget {
    Q_OBJECT

public:
    explicit AboutView(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return version_; }
    // The value of a row of the details grid by its label ("Webseite", "System", "Updates").
    QString detail(const QString& label) const;
    QPushButton* guideButton() const { return guide_; }
    QPushButton* cheatSheetButton() const { return cheatSheet_; }
    QPushButton* updateButton() const { return update_; }

private:
    QLabel* version_ = nullptr;
    QWidget* grid_ = nullptr;
    QPushButton* guide_ = nullptr;
    QPushButton* cheatSheet_ = nullptr;
    QPushButton* update_ = nullptr;
};

}  // namespace mosaro::app
