/*
 * Shows the about view in a frameless scroll area that scrolls only vertically, fitting the view
 * to the tab's width.
 */
#include "app/settings/AboutTab.hpp"

#include "app/settings/AboutView.hpp"

namespace mosaro::app {

AboutTab::AboutTab(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_ = new AboutView;
    // The scroll area takes ownership of the view, so the view is deleted along with the tab.
    setWidget(view_);
}

}  // namespace mosaro::app
