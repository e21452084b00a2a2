/*
 * Builds the Displays tab: a header with the display count and expand/collapse buttons, and a
 * scroll area whose content is rebuilt from scratch on every change. setDisplays, toggle,
 * expandAll and collapseAll each change state and then call rebuild. rebuild derives the node tree
 * from the stored displays and gives each top-level node a card, which branch fills by recursing
 * into child branches and detail rows. Whether a branch is open is never stored directly: it comes
 * from the node's starting state combined with the set of toggled identifiers, so the set survives
 * new displays being supplied.
 */
#include "app/diagnostics/DisplaysTab.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTransform>
#include <QVBoxLayout>

#include "app/SymbolIcon.hpp"
#include "app/diagnostics/DiagnosticsWidgets.hpp"
#include "core/display/DisplayDetailTree.hpp"

namespace mosaro::app::diagnostics {

namespace {

// Converts through QString::fromStdString, which reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// The header of a branch: the whole row is the button.
class BranchHeader final : public QAbstractButton {
public:
    // The pointing cursor and the horizontal Expanding policy make the full row width clickable,
    // not just the label.
    explicit BranchHeader(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // The size comes from the layout that branch() installs on the header; the fixed sizes apply
    // only while no layout is set.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(100, 30); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(50, 30); }

protected:
    // Paints only a 5% tint of the window-text colour while hovered; the arrow, symbol and texts
    // are child labels that draw themselves.
    void paintEvent(QPaintEvent*) override {
        if (!underMouse()) return;
        QPainter p(this);
        QColor hover = palette().color(QPalette::WindowText);
        hover.setAlphaF(0.05f);
        p.fillRect(rect(), hover);
    }
    // Repaints on entering and leaving, so the hover tint appears and disappears with the pointer.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// One right-pointing 12x12 symbol serves both states; rotating it 90 degrees clockwise makes it
// point down for an open branch.
QPixmap chevron(bool expanded) {
    QPixmap base = SymbolIcon::drawn("chevron.right", Tint::secondary()).pixmap(12, 12);
    if (!expanded) return base;
    return base.transformed(QTransform().rotate(90));
}

}  // namespace

// rebuild must run last, because it uses count_, collapseAll_ and scroll_, which are all created
// before it here.
DisplaysTab::DisplaysTab(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 10, 20, 10);
    count_ = text(countText(0), FontSize::callout, TextStyle::secondary);
    header->addWidget(count_);
    header->addStretch(1);
    expandAll_ = new QPushButton(SymbolIcon::icon("chevron.down"), QStringLiteral("Alle aufklappen"));
    collapseAll_ = new QPushButton(SymbolIcon::icon("chevron.right"), QStringLiteral("Zuklappen"));
    for (auto* button : {expandAll_, collapseAll_}) {
        QFont font = button->font();
        // Each header button's font is 90% of its default point size.
        font.setPointSizeF(font.pointSizeF() * 0.9);
        button->setFont(font);
        header->addWidget(button);
    }
    column->addLayout(header);
    column->addWidget(divider());

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Keeping the scroll bar always visible holds the content width steady whether or not the
    // cards overflow.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_, 1);

    connect(expandAll_, &QPushButton::clicked, this, [this] { expandAll(); });
    connect(collapseAll_, &QPushButton::clicked, this, [this] { collapseAll(); });
    // No displays are set yet, so the first build shows "0 Displays angeschlossen" and the
    // no-display message.
    rebuild();
}

QString DisplaysTab::countText(std::size_t count) {
    // Only 1 takes the singular form; 0 gives "0 Displays angeschlossen".
    return count == 1 ? QStringLiteral("1 Display angeschlossen") : QStringLiteral("%1 Displays angeschlossen").arg(count);
}

bool DisplaysTab::isExpanded(const DisplayDetailNode& node, const std::set<std::string>& toggled) {
    // Acts as an exclusive-or: a node that starts expanded and is in the set is closed, and one
    // that starts closed and is in the set is open.
    return node.startsExpanded != toggled.contains(node.id);
}

void DisplaysTab::setDisplays(std::vector<DisplayDetails> displays) {
    displays_ = std::move(displays);
    rebuild();
}

void DisplaysTab::toggle(const std::string& id) {
    // erase returns 0 when the id is absent, and the id is inserted only then, so a second click
    // removes it again and restores the starting state.
    if (!toggled_.erase(id)) toggled_.insert(id);
    rebuild();
}

void DisplaysTab::expandAll() {
    // Replaces the whole set with the identifiers that DisplayDetailTree::identifiers returns for
    // the current nodes; isExpanded then flips each listed branch away from its starting state.
    toggled_ = DisplayDetailTree::identifiers(nodes_, false);
    rebuild();
}

void DisplaysTab::collapseAll() {
    // Clearing the set returns every branch to its starting state, so branches that start expanded
    // stay open.
    toggled_.clear();
    rebuild();
}

void DisplaysTab::rebuild() {
    nodes_ = DisplayDetailTree::nodes(displays_);
    count_->setText(countText(displays_.size()));
    // The button is enabled only while some branch differs from its starting state.
    collapseAll_->setEnabled(!toggled_.empty());

    // The scroll position is read before the content is replaced and applied again afterwards, so
    // toggling a deep branch does not jump back to the top.
    const int scrolled = scroll_->verticalScrollBar()->value();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    if (nodes_.empty()) {
        auto* none = text(QStringLiteral("Der X-Server meldet kein angeschlossenes Display."), FontSize::callout, TextStyle::secondary);
        // The object name lets the message be found by name.
        none->setObjectName(QStringLiteral("noDisplay"));
        column->addWidget(none);
    }
    for (const auto& node : nodes_) {
        auto* card = new Card;
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(0);
        // Each top-level node gets its own card, starting at depth 0.
        cardColumn->addWidget(branch(node, 0));
        column->addWidget(card);
    }
    // The trailing stretch keeps the cards at the top when they are shorter than the view.
    column->addStretch(1);
    // Later: a click inside the old content may be what asked for the new one.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    // The scroll area takes ownership of the new content.
    scroll_->setWidget(content);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Children are built only for an open branch, so a closed one creates no widgets below its header.
QWidget* DisplaysTab::branch(const DisplayDetailNode& node, int depth) {
    const bool expanded = isExpanded(node, toggled_);
    const bool isDisplay = node.kind == DisplayDetailNode::Kind::display;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new BranchHeader;
    // The "branch:" prefix plus the node id gives each header a distinct object name, which makes
    // it findable by node.
    header->setObjectName(QString::fromStdString("branch:" + node.id));
    header->setAccessibleName(q(node.label));
    // The description names what a click will do: "Zuklappen" for an open branch and "Aufklappen"
    // for a closed one.
    header->setAccessibleDescription(expanded ? QStringLiteral("Zuklappen") : QStringLiteral("Aufklappen"));
    header->setToolTip(header->accessibleDescription());
    auto* line = new QHBoxLayout(header);
    const int vertical = isDisplay ? 9 : 6;
    // The indent is 20 per level plus 10, so a depth-2 branch starts its arrow at 50. Display rows
    // get 9 pixels of vertical padding and other branches 6.
    line->setContentsMargins(depth * 20 + 10, vertical, 10, vertical);
    line->setSpacing(8);
    auto* arrow = new QLabel;
    arrow->setFixedWidth(12);
    arrow->setPixmap(chevron(expanded));
    line->addWidget(arrow);
    // A symbol that cannot be drawn takes no room: no empty gap before the label.
    if (const QIcon symbol = node.symbol ? SymbolIcon::drawn(*node.symbol, isDisplay ? Tint::accent() : Tint::secondary()) : QIcon();
        !symbol.isNull()) {
        // The 20-pixel-wide label holds a 16x16 pixmap and leaves a little room before the text.
        auto* icon = new QLabel;
        icon->setObjectName(QStringLiteral("symbol"));
        icon->setFixedWidth(20);
        icon->setPixmap(symbol.pixmap(16, 16));
        line->addWidget(icon);
    }
    auto* label = text(q(node.label));
    QFont font = label->font();
    font.setWeight(isDisplay ? QFont::DemiBold : QFont::Medium);
    label->setFont(font);
    line->addWidget(label);
    line->addSpacing(12);
    line->addStretch(1);
    line->addWidget(text(q(node.value), FontSize::caption, TextStyle::secondary));
    // Letting clicks and hover pass through the labels means they reach the header button
    // underneath.
    for (QLabel* child : header->findChildren<QLabel*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The id is copied into the lambda because rebuild replaces nodes_, and that would leave a
    // reference to the node dangling.
    const std::string id = node.id;
    connect(header, &QAbstractButton::clicked, this, [this, id] { toggle(id); });
    column->addWidget(header);

    if (!expanded) return box;
    for (const auto& child : node.children) {
        column->addWidget(divider());
        // A divider goes before every child. Detail children become rows and every other kind
        // becomes a nested branch.
        column->addWidget(child.kind == DisplayDetailNode::Kind::detail ? row(child, depth + 1) : branch(child, depth + 1));
    }
    return box;
}

QWidget* DisplaysTab::row(const DisplayDetailNode& node, int depth) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    // The indent is 20 per level plus 30. A depth-1 row therefore starts at 50, level with a
    // depth-1 branch's label (30 + 12 arrow + 8 spacing).
    line->setContentsMargins(depth * 20 + 30, 4, 10, 4);
    auto* label = text(q(node.label), FontSize::callout, TextStyle::secondary);
    // The fixed label width lines up all values in one column.
    label->setFixedWidth(190);
    line->addWidget(label, 0, Qt::AlignTop);
    auto* value = text(q(node.value));
    value->setWordWrap(true);
    // The value can be selected with the mouse, so it can be copied.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setObjectName(QStringLiteral("detailValue"));
    line->addWidget(value, 1, Qt::AlignTop);
    return box;
}

}  // namespace mosaro::app::diagnostics
