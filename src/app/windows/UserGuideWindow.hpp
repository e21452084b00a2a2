#pragma once
// The window of the user guide: docs/Anleitung.md, compiled into the program as a Qt
// resource, read into Markdown blocks and drawn one widget per block, with a search field
// that filters the blocks and two toolbar buttons (the configuration file, the key-binding
// cheat sheet). The guide is read once per window; a missing or unreadable guide shows a
// short built-in page instead. The guide needs no engine.

#include <QString>
#include <QWidget>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/windows/SceneWindow.hpp"
#include "core/guide/MarkdownDocument.hpp"

class QLineEdit;
class QVBoxLayout;

namespace mosaro::app {

struct UserGuideLoader {
    // Where the build puts docs/Anleitung.md.
    static constexpr const char* resourcePath = ":/guide/Anleitung.md";
    // The page shown when the guide cannot be read.
    static std::string builtInPage();
    // The guide's Markdown from the resource.
    static std::string markdown();
    // The Markdown of the file at `path` (a resource path or a file path): the built-in page
    // when it is missing, unreadable or not UTF-8.
    static std::string markdown(const QString& path);
};

// The widgets of one block.
struct MarkdownBlockView {
    static QWidget* make(const MarkdownDocument::Block& block, QWidget* parent);
    // A paragraph's or item's text with its inline Markdown (emphasis, strong text, code
    // spans, links) as rich text for a label. Raw HTML in the text stays literal text.
    static QString inlineHtml(const QString& text);
};

class UserGuideWindow final : public SceneWindow {
public:
    explicit UserGuideWindow(const QString& guidePath = QString::fromLatin1(UserGuideLoader::resourcePath));
    static constexpr int minimumWidth = 660;
    static constexpr int minimumHeight = 560;

    // The indexes of the blocks shown for a search text, in document order: every block
    // when the text is empty; otherwise the blocks whose text (a table: any cell) contains
    // it, ignoring case and diacritics, and never a rule.
    static std::vector<std::size_t> shownBlocks(const MarkdownDocument& document, std::string_view search);

    const MarkdownDocument& document() const { return document_; }
    QLineEdit* searchField() const { return search_; }
    // The widget of block `index` (hidden while the search filters it out); made now if the
    // window has not come to it yet.
    QWidget* blockWidget(std::size_t index);
    // How many blocks have their widgets: the window opens with the first page of the guide
    // and, once that is on the screen, adds the rest a slice per turn of the event loop, so
    // that it appears at once.
    std::size_t builtBlocks() const { return built_; }
    static constexpr std::size_t firstPageBlocks = 24;
    static constexpr std::size_t sliceBlocks = 40;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter(const QString& search);
    // Makes the widgets of every block before `end`.
    void buildUpTo(std::size_t end);
    void buildNextSlice();

    MarkdownDocument document_;
    QLineEdit* search_ = nullptr;
    QVBoxLayout* stack_ = nullptr;
    QWidget* page_ = nullptr;
    std::vector<QWidget*> blocks_;
    std::size_t built_ = 0;
};

}  // namespace mosaro::app
