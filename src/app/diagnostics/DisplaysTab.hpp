#pragma once
// The "Displays" tab: every display of one report as a collapsible tree of groups and
// label/value rows. The tab remembers which branches the user turned away from their
// starting state (opened or closed), by node identifier, so a recapture keeps them.

#include <QWidget>

#include <set>
#include <string>
#include <vector>

#include "core/display/DisplayDetailNode.hpp"
#include "core/display/DisplayDetails.hpp"

class QLabel;
class QPushButton;
class QScrollArea;

namespace mosaro::app::diagnostics {

class DisplaysTab final : public QWidget {
public:
    explicit DisplaysTab(QWidget* parent = nullptr);
    void setDisplays(std::vector<DisplayDetails> displays);

    // A branch is open when its starting state and its presence in `toggled` differ.
    static bool isExpanded(const DisplayDetailNode& node, const std::set<std::string>& toggled);
    // "1 Display angeschlossen", "2 Displays angeschlossen".
    static QString countText(std::size_t count);

    void toggle(const std::string& id);
    void expandAll();
    void collapseAll();
    const std::set<std::string>& toggled() const { return toggled_; }
    QPushButton* expandAllButton() const { return expandAll_; }
    QPushButton* collapseAllButton() const { return collapseAll_; }

private:
    void rebuild();
    QWidget* branch(const DisplayDetailNode& node, int depth);
    QWidget* row(const DisplayDetailNode& node, int depth);

    std::vector<DisplayDetails> displays_;
    std::vector<DisplayDetailNode> nodes_;
    std::set<std::string> toggled_;
    QLabel* count_;
    QPushButton* expandAll_;
    QPushButton* collapseAll_;
    QScrollArea* scroll_;
};

}  // namespace mosaro::app::diagnostics
