/*
 * Loads the guide's markdown, falling back to a built-in page, parses it into blocks and turns
 * each block into a widget through MarkdownBlockView::make. blocks_ has one slot per block, null
 * until built, and built_ counts the built prefix. buildUpTo is the one place that fills these
 * slots. The constructor builds firstPageBlocks; an event filter waits for the page's first paint,
 * and then buildNextSlice adds sliceBlocks per event loop turn until all are built. blockWidget
 * and applyFilter force the remaining blocks when they need them, and a search hides every block
 * that does not match.
 */
#include "app/windows/UserGuideWindow.hpp"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/SymbolIcon.hpp"
#include "app/windows/RoundedPanel.hpp"
#include "core/support/Text.hpp"

namespace mosaro::app {

namespace {

using Block = MarkdownDocument::Block;
using Kind = Block::Kind;

// The explicit length means the view need not be null-terminated.
QString qtext(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A font set in pixels reports a point size of -1, so it is scaled in pixels instead, with a floor
// of 1. For example, 12 px × 0.92 gives 11 px after truncation.
QFont scaled(QFont font, double factor, bool bold) {
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * factor);
    else font.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor)));
    font.setBold(bold);
    return font;
}

// Sizes relative to the body font: large title, title 2, headline, callout.
constexpr double largeTitleScale = 2.0;
constexpr double title2Scale = 1.3;
constexpr double calloutScale = 0.92;

// The style hint and fixed pitch make the font fall back to a monospaced face if no family called
// "monospace" exists.
QFont monospaced(const QFont& base, double factor) {
    QFont font = scaled(base, factor, false);
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// Rich text comes from inlineHtml; TextBrowserInteraction with external links enabled makes links
// clickable and hands them to the system, and keeps the text selectable.
QLabel* inlineLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(MarkdownBlockView::inlineHtml(qtext(text)));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Plain text format shows markdown characters and angle brackets literally, as in code, headings
// and table cells.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* heading(const Block& block, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    // Levels 1 and 2 get a 12 px gap above them to set sections apart; deeper levels get 4 px.
    layout->setContentsMargins(0, block.level <= 2 ? 12 : 4, 0, 0);
    auto* label = plainLabel(qtext(block.text), box);
    label->setWordWrap(true);
    // Level 1 is scaled ×2.0 and level 2 ×1.3; deeper levels keep the body size, and every heading
    // is bold.
    const double factor = block.level == 1 ? largeTitleScale : block.level == 2 ? title2Scale : 1.0;
    label->setFont(scaled(label->font(), factor, true));
    label->setAccessibleName(label->text());
    layout->addWidget(label);
    return box;
}

// The marker ("•", "7.") and the item's text, the marker on the first line of the text.
QWidget* item(const QString& marker, bool monospacedDigits, const std::string& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* mark = plainLabel(marker, box);
    // Numbered markers use monospace so their digits have equal widths.
    if (monospacedDigits) mark->setFont(monospaced(mark->font(), 1.0));
    mark->setTextInteractionFlags(Qt::NoTextInteraction);
    // AlignTop keeps the marker on the first line of a wrapped item.
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(inlineLabel(text, box), 1);
    return box;
}

QWidget* code(const Block& block, QWidget* parent) {
    auto* panel = new RoundedPanel(parent, 8);
    panel->setFill(std::nullopt, 0.08);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // A long line scrolls sideways inside the block instead of widening the window. Mice
    // without a sideways wheel need the bar, so it shows when there is something to scroll.
    auto* scroller = new QScrollArea(panel);
    scroller->setFrameShape(QFrame::NoFrame);
    // No vertical bar is needed because fit fixes the height to the whole code.
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidgetResizable(true);
    // Making the scroll area and the label inside its viewport transparent lets the panel's fill
    // show through.
    scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* label = plainLabel(qtext(block.text), scroller);
    label->setFont(monospaced(label->font(), calloutScale));
    label->setContentsMargins(10, 10, 10, 10);
    label->setAutoFillBackground(false);
    scroller->setWidget(label);
    // As high as the code (and the sideways bar when it shows).
    const auto fit = [scroller, label] {
        // The bar's height is added only while the bar shows, so the last line is not hidden under
        // it.
        const int bar = scroller->horizontalScrollBar()->isVisible() ? scroller->horizontalScrollBar()->sizeHint().height() : 0;
        scroller->setFixedHeight(label->sizeHint().height() + bar);
    };
    fit();
    // The range changes as the block's width changes what there is to scroll, and so whether the
    // bar shows. With the scroller as context, the connection ends with the scroller.
    QObject::connect(scroller->horizontalScrollBar(), &QScrollBar::rangeChanged, scroller, fit);
    layout->addWidget(scroller);
    return panel;
}

QWidget* table(const Block& block, QWidget* parent) {
    auto* outer = new QWidget(parent);
    auto* outerLayout = new QHBoxLayout(outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new RoundedPanel(outer, 8);
    // A lighter fill than code blocks (0.045 against 0.08).
    panel->setFill(std::nullopt, 0.045);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    int gridRow = 0;
    std::size_t columns = 0;
    // The column count is the longest row's length. A shorter row leaves the trailing columns
    // empty, and its last cell does not wrap. For example, with rows of 3 and 2 cells, columns is
    // 3, and the second row's second cell keeps its words on one line.
    for (const auto& r : block.rows) columns = std::max(columns, r.size());
    for (std::size_t i = 0; i < block.rows.size(); ++i) {
        const auto& cells = block.rows[i];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* cell = plainLabel(qtext(cells[c]), panel);
            // The first row is bold, as the header.
            cell->setFont(scaled(cell->font(), calloutScale, i == 0));
            // The last column takes what room is left and wraps; the others keep their words.
            cell->setWordWrap(c + 1 == columns);
            if (c + 1 == columns) {
                cell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                grid->addWidget(cell, gridRow, static_cast<int>(c));  // fills the column, wrapping at its width
            } else {
                grid->addWidget(cell, gridRow, static_cast<int>(c), Qt::AlignLeft | Qt::AlignTop);
            }
        }
        ++gridRow;
        if (i == 0) {
            auto* divider = new QFrame(panel);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 0.45);"));
            // The divider after the header spans every column. The maximum with 1 keeps the span
            // valid when all rows are empty.
            grid->addWidget(divider, gridRow++, 0, 1, static_cast<int>(std::max<std::size_t>(columns, 1)));
        }
    }
    // Only the last column stretches, so it takes the leftover width and the others stay at their
    // natural widths.
    if (columns > 0) grid->setColumnStretch(static_cast<int>(columns - 1), 1);
    outerLayout->addWidget(panel, 1);
    return outer;
}

QWidget* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The text a search looks at; a table matches through any of its cells.
bool matches(const Block& block, std::string_view search) {
    switch (block.kind) {
        // A rule has no text, so any non-empty search hides it.
        case Kind::rule: return false;
        case Kind::table:
            return std::any_of(block.rows.begin(), block.rows.end(), [&](const auto& row) {
                return std::any_of(row.begin(), row.end(), [&](const std::string& cell) { return text::containsFolded(cell, search); });
            });
        default: return text::containsFolded(block.text, search);
    }
}

}  // namespace

// ------------------------------------------------------------------ loading

std::string UserGuideLoader::builtInPage() {
    return "# Anleitung nicht gefunden\n"
           "\n"
           "Die Datei `Anleitung.md` fehlt in der Installation.\n"
           "Die vollständige Anleitung liegt im Projekt unter `docs/Anleitung.md`.";
}

std::string UserGuideLoader::markdown() { return markdown(QString::fromLatin1(resourcePath)); }

// A failed open, a read error or invalid UTF-8 each give the built-in page, so parsing always
// receives some text.
std::string UserGuideLoader::markdown(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return builtInPage();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return builtInPage();
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!text::isValidUtf8(text)) return builtInPage();
    return text;
}

// ------------------------------------------------------------------ blocks

QString MarkdownBlockView::inlineHtml(const QString& text) {
    // The guide is the same at every opening: each text is rendered once per run.
    static QHash<QString, QString> rendered;
    // The cache is keyed by the markdown source, lives for the whole run and is shared by every
    // guide window, so reopening the guide skips the conversion.
    if (const auto it = rendered.constFind(text); it != rendered.constEnd()) return *it;
    QTextDocument document;
    // With MarkdownNoHTML, HTML tags in the text are dropped rather than rendered.
    document.setMarkdown(text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub) |
                                   QTextDocument::MarkdownNoHTML);
    // If parsing leaves nothing from non-empty text, the escaped source is shown instead; this
    // result is not cached.
    if (document.isEmpty() && !text.isEmpty()) return text.toHtmlEscaped();
    // The block's own spacing comes from the page; the paragraph adds none.
    QTextBlockFormat flat;
    flat.setTopMargin(0);
    flat.setBottomMargin(0);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    // Zero top and bottom margins on every block of the document, merged into the existing block
    // formats.
    all.mergeBlockFormat(flat);
    QString html = document.toHtml();
    rendered.insert(text, html);
    return html;
}

QWidget* MarkdownBlockView::make(const Block& block, QWidget* parent) {
    switch (block.kind) {
        case Kind::heading: return heading(block, parent);
        case Kind::paragraph: return inlineLabel(block.text, parent);
        case Kind::bullet: return item(QStringLiteral("•"), false, block.text, parent);
        case Kind::numbered: return item(QString::number(block.index) + QLatin1Char('.'), true, block.text, parent);
        case Kind::code: return code(block, parent);
        case Kind::table: return table(block, parent);
        case Kind::rule: return rule(parent);
    }
    // For a kind value outside the listed enumerators, an empty widget is returned, so callers
    // always receive a widget.
    return new QWidget(parent);
}

// ------------------------------------------------------------------ the window

std::vector<std::size_t> UserGuideWindow::shownBlocks(const MarkdownDocument& document, std::string_view search) {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < document.blocks.size(); ++i) {
        // An empty search keeps every index; the result is in ascending block order.
        if (search.empty() || matches(document.blocks[i], search)) shown.push_back(i);
    }
    return shown;
}

UserGuideWindow::UserGuideWindow(const QString& guidePath)
    : SceneWindow(WindowPresenter::Scene::userGuide, QStringLiteral("Mosaro — Anleitung")),
      document_(MarkdownDocument::parse(UserGuideLoader::markdown(guidePath))) {
    setMinimumSize(minimumWidth, minimumHeight);
    resize(760, 720);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setMovable(false);
    QAction* configuration = toolbar->addAction(SymbolIcon::icon("doc.text"), QStringLiteral("Konfiguration"));
    configuration->setObjectName(QStringLiteral("configuration"));
    QAction* keybindings = toolbar->addAction(SymbolIcon::icon("keyboard"), QStringLiteral("Keybindings"));
    keybindings->setObjectName(QStringLiteral("keybindings"));
    connect(configuration, &QAction::triggered, this, [] { WindowPresenter::openConfigurationFile(); });
    connect(keybindings, &QAction::triggered, this, [] { WindowPresenter::present(WindowPresenter::Scene::cheatSheet); });
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    search_ = new QLineEdit(toolbar);
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("In der Anleitung suchen"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(240);
    toolbar->addWidget(search_);
    layout->addWidget(toolbar);

    auto* scroller = new QScrollArea(this);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    // Horizontal scrolling is off, so the page takes the viewport's width and labels wrap to it.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always on, so the page width does not jump when more blocks arrive or a
    // search shrinks the list.
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page_ = new QWidget(scroller);
    page_->setObjectName(QStringLiteral("guidePage"));
    stack_ = new QVBoxLayout(page_);
    stack_->setContentsMargins(20, 20, 20, 20);
    stack_->setSpacing(12);
    // The stretch goes in first, and each block is inserted before it, so the blocks stay packed
    // at the top when many are hidden.
    stack_->addStretch(1);
    blocks_.assign(document_.blocks.size(), nullptr);
    // Hundreds of wrapped rich-text labels take most of a second to make and lay out: the
    // first page is made now, the rest while the window is already on the screen.
    buildUpTo(firstPageBlocks);
    // The filter is installed only when blocks remain to be built.
    if (built_ < blocks_.size()) page_->installEventFilter(this);
    scroller->setWidget(page_);
    layout->addWidget(scroller, 1);

    connect(search_, &QLineEdit::textChanged, this, &UserGuideWindow::applyFilter);
}

QWidget* UserGuideWindow::blockWidget(std::size_t index) {
    // An out-of-range index gives null. Otherwise every block up to and including index is built
    // first, so the slot is never null.
    if (index >= blocks_.size()) return nullptr;
    buildUpTo(index + 1);
    return blocks_[index];
}

void UserGuideWindow::buildUpTo(std::size_t end) {
    end = std::min(end, blocks_.size());
    for (; built_ < end; ++built_) {
        QWidget* widget = MarkdownBlockView::make(document_.blocks[built_], page_);
        blocks_[built_] = widget;
        // built_ equals the number of widgets already placed ahead of the stretch, so it is the
        // right insertion index.
        stack_->insertWidget(static_cast<int>(built_), widget);  // before the closing stretch
    }
}

bool UserGuideWindow::eventFilter(QObject* watched, QEvent* event) {
    // The first page has been drawn: the rest may come now without delaying it.
    if (watched == page_ && event->type() == QEvent::Paint) {
        // The filter removes itself, so only the first paint starts the slices. The zero-delay
        // timer lets that paint finish, and the event still passes on to the base class.
        page_->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { buildNextSlice(); });
    }
    return SceneWindow::eventFilter(watched, event);
}

void UserGuideWindow::buildNextSlice() {
    buildUpTo(built_ + sliceBlocks);
    // Each slice runs in its own event loop turn, so input and painting go on between slices. If
    // applyFilter has already built everything, the chain stops at once.
    if (built_ < blocks_.size()) QTimer::singleShot(0, this, [this] { buildNextSlice(); });
}

void UserGuideWindow::applyFilter(const QString& search) {
    // Building everything first gives every block a widget whose visibility can be set.
    buildUpTo(blocks_.size());  // a search looks through the whole guide
    // Converted to UTF-8 to compare against the blocks' std::string text.
    const QByteArray needle = search.toUtf8();
    const auto shown = shownBlocks(document_, std::string_view(needle.constData(), static_cast<std::size_t>(needle.size())));
    std::vector<bool> visible(blocks_.size(), false);
    for (std::size_t i : shown) visible[i] = true;
    // Every block's visibility is set on each change, so clearing the search shows all blocks
    // again.
    for (std::size_t i = 0; i < blocks_.size(); ++i) blocks_[i]->setVisible(visible[i]);
}

}  // namespace mosaro::app
