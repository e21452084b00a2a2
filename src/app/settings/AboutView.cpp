#include "app/settings/AboutView.hpp"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

#include <string_view>

#include "app/AppIcon.hpp"
#include "app/SymbolIcon.hpp"
#include "app/UpdateController.hpp"
#include "app/WindowPresenter.hpp"
#include "app/settings/SettingsForm.hpp"
#include "diagnostics/SystemFacts.hpp"
#include "engine/WindowManager.hpp"

#ifndef MOSARO_VERSION
// An empty default keeps the file compiling when the build passes no version; version() turns it
// into the fixed fallback.
#define MOSARO_VERSION ""
#endif

namespace mosaro::app {

// ------------------------------------------------------------------ AppInfo

std::string AppInfo::version() {
    // Viewing the macro as a string_view lets an empty definition, including the default above, be
    // told apart from a real version string.
    constexpr std::string_view value = MOSARO_VERSION;
    return value.empty() ? "0.6.0" : std::string(value);
}

// The build number comes from the diagnostics layer, not from a macro in this file.
std::string AppInfo::build() { return LinuxSystemFacts::buildNumber(); }

std::string AppInfo::copyright() { return "© 2025 Die Mosaro-Autoren"; }

// Placeholder addresses in a reserved domain until the product has pages of its own.
QString AppInfo::website() { return QStringLiteral("https://mosaro.example/"); }
QString AppInfo::releaseNotes() { return QStringLiteral("https://mosaro.example/versionen"); }
QString AppInfo::download() { return QStringLiteral("https://mosaro.example/download"); }
QString AppInfo::author() { return QStringLiteral("https://autor.example/"); }

// QSysInfo reads the name at run time, so it describes the machine the program runs on, not the
// one it was built on.
QString AppInfo::operatingSystem() { return QSysInfo::prettyProductName(); }

// Each std::string goes through qs before concatenation; an empty build still keeps the
// parentheses, giving "(Build )".
QString AppInfo::versionLine(const std::string& version, const std::string& build) {
    return QStringLiteral("Version ") + qs(version) + QStringLiteral(" (Build ") + qs(build) + QStringLiteral(")");
}

QString AppInfo::updatesText(const QString& feedAddress) {
    // An empty address, as the constructor passes, or one without a host gives an empty host and
    // so the development-build text; FullyEncoded returns an internationalised host in its ASCII
    // form.
    const QString host = QUrl(feedAddress).host(QUrl::FullyEncoded);
    return host.isEmpty() ? QStringLiteral("nicht aktiv (Entwicklungsbau)") : host;
}

// ------------------------------------------------------------------ AboutView

namespace {

// The application's handler for web addresses when it has one, else the desktop's.
void openAddress(const QString& address) {
    // With a window manager running, the address goes to the platform's opener as UTF-8; the early
    // return keeps the desktop from opening it a second time.
    if (WindowPresenter::manager) {
        WindowPresenter::manager->platform().opener.openURL(utf8(address));
        return;
    }
    QDesktopServices::openUrl(QUrl(address));
}

// The facts grid's background: a faint rounded field.
class DetailsField final : public QWidget {
public:
    explicit DetailsField(QWidget* parent) : QWidget(parent) {}

protected:
    // The fill is the palette's text colour at 6 % opacity, so the field follows a light or dark
    // palette; it has no outline and antialiased 8-pixel corners.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QFont calloutFont(const QWidget* widget) {
    QFont font = widget->font();
    // Only a font sized in points is shrunk, e.g. 10 pt becomes 9.4 pt; a pixel-sized font reports
    // -1 and is returned unchanged.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 0.94);
    return font;
}

}  // namespace

AboutView::AboutView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* icon = new QLabel(this);
    // The pixmap is requested at the screen's device-pixel ratio so it stays sharp on dense
    // displays, while the label stays 112 by 112 logical pixels.
    icon->setPixmap(AppIcon::pixmap(112, devicePixelRatioF()));
    icon->setFixedSize(112, 112);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* name = new QLabel(QStringLiteral("Mosaro"), this);
    QFont nameFont = name->font();
    nameFont.setBold(true);
    // Scaled from the label's default font, e.g. 10 pt becomes 21 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.1);
    name->setFont(nameFont);
    version_ = new QLabel(AppInfo::versionLine(AppInfo::version(), AppInfo::build()), this);
    // Plain text keeps characters in the version or build from being read as markup.
    version_->setTextFormat(Qt::PlainText);
    settingsStyle::setTextColour(version_, settingsStyle::secondary(version_));
    makeSelectable(version_);
    titles->addWidget(name, 0, Qt::AlignHCenter);
    titles->addWidget(version_, 0, Qt::AlignHCenter);
    column->addLayout(titles);

    auto* description = new QLabel(
        QStringLiteral("Mosaro ist ein kachelnder Fenstermanager für Linux mit X11: Er ordnet die Fenster aller Programme "
                       "selbsttätig auf jedem Bildschirm an."),
        this);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    settingsStyle::setTextColour(description, settingsStyle::secondary(description));
    column->addWidget(description);

    // The facts.
    grid_ = new DetailsField(this);
    auto* grid = new QGridLayout(grid_);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // Each row pairs a caption with its value; the caption also becomes part of the value label's
    // object name, so renaming a caption changes the key detail() must be given.
    const QString rows[3][2] = {
        {QStringLiteral("Webseite"), QUrl(AppInfo::website()).host()},
        {QStringLiteral("System"), AppInfo::operatingSystem()},
        {QStringLiteral("Updates"), AppInfo::updatesText(QString())},  // no update feed in this build
    };
    for (int r = 0; r < 3; ++r) {
        auto* label = new QLabel(rows[r][0], grid_);
        label->setFont(calloutFont(label));
        settingsStyle::setTextColour(label, settingsStyle::secondary(label));
        auto* value = new QLabel(rows[r][1], grid_);
        value->setTextFormat(Qt::PlainText);
        value->setFont(calloutFont(value));
        value->setObjectName(QStringLiteral("detail:") + rows[r][0]);
        makeSelectable(value);
        grid->addWidget(label, r, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(value, r, 1, Qt::AlignLeft | Qt::AlignTop);
    }
    column->addWidget(grid_, 0, Qt::AlignHCenter);

    // The links.
    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    const QString addresses[4][2] = {
        {QStringLiteral("Webseite"), AppInfo::website()},
        {QStringLiteral("Versionen"), AppInfo::releaseNotes()},
        {QStringLiteral("Download"), AppInfo::download()},
        {QUrl(AppInfo::author()).host(), AppInfo::author()},
    };
    links->addStretch(1);
    // Each button's text becomes its object name. The author link is captioned with the host of
    // its address. The lambda captures the address by value, so it stays valid after the array
    // goes out of scope.
    for (const auto& [text, address] : addresses) {
        auto* link = makeLinkButton(text, this);
        link->setFont(calloutFont(link));
        link->setToolTip(address);
        link->setObjectName(QStringLiteral("link:") + text);
        connect(link, &QPushButton::clicked, this, [address] { openAddress(address); });
        links->addWidget(link);
    }
    links->addStretch(1);
    column->addLayout(links);

    // The buttons.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The update button exists only when the controller reports updates as available, so
    // updateButton() returns null otherwise; the grid's Updates row does not depend on this.
    if (UpdateController::shared().isAvailable()) {
        update_ = makeSymbolButton("arrow.down.circle", QStringLiteral("Nach Updates suchen …"), this);
        connect(update_, &QPushButton::clicked, this, [] { UpdateController::shared().start(); });
        buttons->addWidget(update_);
    }
    guide_ = makeSymbolButton("book", QStringLiteral("Anleitung"), this);
    cheatSheet_ = makeSymbolButton("keyboard", QStringLiteral("Keybindings"), this);
    // Neither lambda captures the view; WindowPresenter decides where the guide and the cheat
    // sheet appear.
    connect(guide_, &QPushButton::clicked, this, [] { WindowPresenter::present(WindowPresenter::Scene::userGuide); });
    connect(cheatSheet_, &QPushButton::clicked, this, [] { WindowPresenter::present(WindowPresenter::Scene::cheatSheet); });
    buttons->addWidget(guide_);
    buttons->addWidget(cheatSheet_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* copyright = new QLabel(qs(AppInfo::copyright()), this);
    copyright->setFont(settingsStyle::footnoteFont(copyright));
    settingsStyle::setTextColour(copyright, settingsStyle::tertiary(copyright));
    column->addWidget(copyright, 0, Qt::AlignHCenter);
    // The trailing stretch takes up any extra height, keeping the content at the top of a taller
    // view.
    column->addStretch(1);
}

QString AboutView::detail(const QString& label) const {
    // Looks up the object name set in the constructor; an unknown caption gives an empty string
    // rather than a null dereference.
    auto* value = grid_->findChild<QLabel*>(QStringLiteral("detail:") + label);
    return value ? value->text() : QString();
}

}  // namespace mosaro::app
