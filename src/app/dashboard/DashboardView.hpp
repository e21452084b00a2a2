#pragma once
// The content of the dashboard panel: a header with the title, the layout, the window count
// and two rotate buttons; the canvas; and a footer with the key hints, a hint about the
// screen-capture permission and the buttons "Abbrechen" and "Fertig". The views keep no
// state of their own beyond a hover and a request flag: they read the engine's model of the
// opening and call its operations. Nothing here takes the keyboard focus; the keys reach the
// model through the engine.

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/overlays/DashboardOverlay.hpp"
#include "platform/Subscription.hpp"

class QLabel;
class QPushButton;

namespace mosaro::app {

class DashboardCanvas;

// "Positionen nach links" and "... rechts": a borderless symbol on a faint rounded patch
// that brightens under the pointer.
class DashboardRotateButton final : public QAbstractButton {
public:
    DashboardRotateButton(std::string systemImage, const QString& help, std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30, 26}; }
    bool isHovered() const { return isHovered_; }
    const std::string& systemImage() const { return systemImage_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string systemImage_;
    bool isHovered_ = false;
};

class DashboardHeader final : public QWidget {
public:
    explicit DashboardHeader(std::shared_ptr<DashboardModel> model, QWidget* parent = nullptr);
    // "dwindle · 3 Fenster"
    QString caption() const;
    static QString caption(LayoutKind layout, std::size_t windows);
    DashboardRotateButton* leftButton() const { return left_; }
    DashboardRotateButton* rightButton() const { return right_; }

private:
    std::shared_ptr<DashboardModel> model_;
    QLabel* caption_ = nullptr;
    DashboardRotateButton* left_ = nullptr;
    DashboardRotateButton* right_ = nullptr;
    platform::Subscription subscription_;
};

// Without the screen-capture permission: why the tiles are schematic, and a way to ask.
class DashboardPermissionHint final : public QWidget {
public:
    DashboardPermissionHint(std::function<void()> request, QWidget* parent = nullptr);
    bool wasRequested() const { return wasRequested_; }
    QString text() const;
    QAbstractButton* requestButton() const;

private:
    std::function<void()> request_;
    bool wasRequested_ = false;
    QLabel* text_ = nullptr;
    QPushButton* button_ = nullptr;
};

class DashboardFooter final : public QWidget {
public:
    DashboardFooter(std::shared_ptr<DashboardModel> model, std::function<void()> onFinish, std::function<void()> onCancel,
                    QWidget* parent = nullptr);
    QPushButton* finishButton() const { return finish_; }
    QPushButton* cancelButton() const { return cancel_; }
    DashboardPermissionHint* permissionHint() const { return hint_; }

private:
    std::shared_ptr<DashboardModel> model_;
    QPushButton* finish_ = nullptr;
    QPushButton* cancel_ = nullptr;
    DashboardPermissionHint* hint_ = nullptr;
    platform::Subscription subscription_;
};

class DashboardView final : public QWidget {
public:
    DashboardView(std::shared_ptr<DashboardModel> model, std::function<void()> onFinish, std::function<void()> onCancel,
                  QWidget* parent = nullptr);
    ~DashboardView() override;

    static constexpr double cornerRadius = 16;
    static constexpr int canvasPadding = 14;

    const std::shared_ptr<DashboardModel>& model() const { return model_; }
    DashboardHeader* header() const { return header_; }
    DashboardCanvas* canvas() const { return canvas_; }
    DashboardFooter* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<DashboardModel> model_;
    DashboardHeader* header_ = nullptr;
    DashboardCanvas* canvas_ = nullptr;
    DashboardFooter* footer_ = nullptr;
};

}  // namespace mosaro::app
