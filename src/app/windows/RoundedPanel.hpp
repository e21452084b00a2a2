#pragma once
// A plain container drawn as a rounded rectangle: a fill in a colour of the window text (or
// of a tint) at a small opacity, optionally stroked with a hairline. The guide's code blocks
// and tables and the setup window's list and banner sit on one.

#include <QColor>
#include <QWidget>

#include <optional>

namespace mosaro::app {

class RoundedPanel : public QWidget {
public:
    explicit RoundedPanel(QWidget* parent = nullptr, double radius = 8) : QWidget(parent), radius_(radius) {}

    // The fill: the tint (the window text colour when none) at this opacity.
    void setFill(std::optional<QColor> tint, double opacity);
    void setStroke(bool stroked) { stroked_ = stroked; update(); }
    QColor fillColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    std::optional<QColor> tint_;
    double opacity_ = 0.1;
    bool stroked_ = false;
};

}  // namespace mosaro::app
