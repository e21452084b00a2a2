#pragma once
// The settings' tab "Über": the About page in a vertical scroll area, so that the page can
// be read in a settings window lower than the page.

#include <QScrollArea>

namespace mosaro::app {

class AboutView;

class AboutTab final : public QScrollArea {
    Q_OBJECT

public:
    explicit AboutTab(QWidget* parent = nullptr);
    AboutView* view() const { return view_; }

private:
    AboutView* view_ = nullptr;
};

}  // namespace mosaro::app
