#pragma once
// The look shared by the settings tabs: a scrolling column of grouped sections, each with
// a header, a rounded box of rows and an optional footer; help texts in a smaller font and
// a secondary colour; labels with a tinted symbol in front.
//
// A tab never writes while it shows what the configuration holds: every refresh of a
// control goes through `quietly`, which blocks the control's signals, so a reload (from any
// source) is never mistaken for the user's change.

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

class QPushButton;
class QVBoxLayout;

namespace mosaro::app {

namespace settingsStyle {
inline const QColor orange{0xff, 0x95, 0x00};
inline const QColor green{0x34, 0xc7, 0x59};
// The widget's text colour, lighter: secondary for help texts, tertiary for captions.
QColor secondary(const QWidget* widget);
QColor tertiary(const QWidget* widget);
// The footnote and caption sizes of the widget's font.
QFont footnoteFont(const QWidget* widget);
QFont captionFont(const QWidget* widget);
void setTextColour(QWidget* widget, const QColor& colour);
}  // namespace settingsStyle

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Runs `change` on the control with its signals blocked.
template <class Widget, class Change>
void quietly(Widget* widget, Change&& change) {
    const QSignalBlocker blocker(widget);
    change(widget);
}

// Builds part of a view again after the handler that asked for it has returned (on the
// next turn of the event loop): a row whose own button removed it must not be deleted
// while that button's handler still runs. Asks before the rebuild ran are one rebuild.
class QueuedRebuild {
public:
    QueuedRebuild(QObject* context, std::function<void()> rebuild) : context_(context), rebuild_(std::move(rebuild)) {}
    void request();
    bool isPending() const { return pending_; }

private:
    QObject* context_;
    std::function<void()> rebuild_;
    bool pending_ = false;
};

// The wheel turns a slider or a picker only while it has the keyboard focus (a click or
// Tab gives it); otherwise the turn scrolls the page, so that scrolling through the form
// never changes a setting on the way.
void guardWheel(QWidget* control);

// A wrapping help text in the footnote font and the secondary colour.
QLabel* makeFootnote(const QString& text, QWidget* parent = nullptr);
// A button drawn as a link (no frame, the link colour).
QPushButton* makeLinkButton(const QString& text, QWidget* parent = nullptr);
// A button with a symbol in front of its title.
QPushButton* makeSymbolButton(std::string_view symbol, const QString& text, QWidget* parent = nullptr);
// A text that can be selected with the mouse and copied.
void makeSelectable(QLabel* label);

// A symbol in front of a text, both in one colour (or the text colour when none is given).
class SymbolLabel final : public QWidget {
    Q_OBJECT

public:
    explicit SymbolLabel(QWidget* parent = nullptr);
    void set(std::string_view symbol, const QString& text, const QColor& colour = {});
    QString text() const;
    std::string symbol() const { return symbol_; }
    QLabel* textLabel() const { return text_; }

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    std::string symbol_;
};

// A text field bound directly to one configuration value: every change the user makes to
// its text is handed on at once. The stored value is shown while the field has no focus
// and again when the focus leaves it; a reload while the user types leaves the typing alone.
class LiveTextField final : public QLineEdit {
    Q_OBJECT

public:
    explicit LiveTextField(std::function<void(const std::string&)> changed, QWidget* parent = nullptr);
    void setStoredText(const std::string& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::string stored_;
    std::function<void(const std::string&)> changed_;
};

// One grouped section: the header, the box with its rows (a thin line between two rows),
// and what stands under the box.
class FormSection : public QWidget {
    Q_OBJECT

public:
    explicit FormSection(const QString& header = {}, QWidget* parent = nullptr);

    void setHeader(const QString& text);
    QString header() const;

    // A row with the label at the leading edge and the field at the trailing edge; the row.
    QWidget* addRow(const QString& label, QWidget* field);
    // A row holding one widget across the whole width; the widget.
    QWidget* addWidget(QWidget* widget);
    // A help text as a row of its own.
    QLabel* addNote(const QString& text);
    // A help text under the box.
    QLabel* addFooter(const QString& text);
    // The column under the box, for footers of several parts.
    QVBoxLayout* footer() const { return footer_; }
    QVBoxLayout* rows() const { return rows_; }

private:
    QLabel* header_ = nullptr;
    QWidget* box_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QVBoxLayout* footer_ = nullptr;
};

// The tab's page: the sections one under the other, scrolling when the window is lower
// than the page.
class SettingsForm : public QScrollArea {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent = nullptr);
    FormSection* addSection(const QString& header);
    FormSection* addSection(FormSection* section);
    // Any other widget between the sections.
    void addWidget(QWidget* widget);
    QWidget* content() const { return content_; }

private:
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace mosaro::app
