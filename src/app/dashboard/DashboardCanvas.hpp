#pragma once
// The dashboard's canvas: a scaled picture of the display on which every tiled window is a
// tile at its place in the display's layout. A click selects a tile; a press that moves
// 4 points or more drags it, and releasing it over another tile swaps the two. When the
// order changes the tiles spring to their new places (one after another after a rotation);
// a released tile springs back to its slot.

#include <QElapsedTimer>
#include <QImage>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/dashboard/DashboardMotion.hpp"
#include "app/dashboard/DashboardTileStyle.hpp"
#include "engine/overlays/DashboardOverlay.hpp"
#include "platform/Subscription.hpp"

namespace mosaro::app {

class DashboardCanvas final : public QWidget {
public:
    // A press must move this far (in points) to start a drag.
    static constexpr double dragThreshold = 4;

    explicit DashboardCanvas(std::shared_ptr<DashboardModel> model, QWidget* parent = nullptr);
    ~DashboardCanvas() override;

    QSize sizeHint() const override;
    // Where the tile of the window is drawn now (canvas coordinates), moving or not.
    std::optional<QRectF> displayedFrame(const WindowID& window) const;
    // Whether a tile is still on its way, or lifting or settling after a pick-up or release.
    bool isAnimating() const { return !motions_.empty() || !lifts_.empty(); }
    // The lift a tile is drawn with now.
    DashboardTileStyle::Lift liftOf(const WindowID& window) const;
    // The application icons of the tiles, by process and wanted side: the window service's
    // once the application runs (a test sets its own).
    static std::function<std::optional<platform::Image>(pid_t, int)>& iconSource();
    // The thumbnail of a window as drawn (empty when none has arrived).
    QImage thumbnail(const WindowID& window) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Motion {
        QRectF from;
        double start = 0;  // seconds on the canvas's clock
        double delay = 0;
        DampedSpring spring;
    };

    double now() const;
    QRectF targetFrame(const WindowID& window) const;
    QRectF currentFrame(const WindowID& window, double at) const;
    void sessionChanged();
    void draggedChanged(const std::optional<WindowID>& dragged);
    void tick();
    // The icon of a window's application as drawn (looked up once per opening).
    const QImage* iconOf(const DashboardWindowInfo* info) const;
    void startTicking();

    std::shared_ptr<DashboardModel> model_;
    std::vector<platform::Subscription> subscriptions_;
    DashboardGeometry::Preview preview_;
    std::vector<WindowID> order_;
    std::map<WindowID, Motion> motions_;
    // A tile lifting after its pick-up, or settling after its release.
    struct LiftMotion {
        bool lifting = true;
        double start = 0;
    };
    std::map<WindowID, LiftMotion> lifts_;
    mutable std::map<pid_t, QImage> icons_;
    // The dragged tile: where it was when the drag began (it follows the pointer from
    // there, whatever the others do) and the last translation it was drawn with.
    std::optional<WindowID> lastDragged_;
    std::optional<QRectF> dragAnchor_;
    Size lastTranslation_;
    QElapsedTimer clock_;
    QTimer ticker_;
    // Thumbnails converted for drawing, with the time each arrived (for the fade).
    struct Picture {
        std::shared_ptr<const platform::Image> source;
        QImage image;
        double arrived = 0;
    };
    mutable std::map<WindowID, Picture> pictures_;
    // The press that may become a drag.
    std::optional<WindowID> pressed_;
    QPointF pressedAt_;
    bool dragging_ = false;
};

}  // namespace mosaro::app
