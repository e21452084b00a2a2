/*
 * Forwards every read and write of one window to the window service, keyed by the stored element.
 * The only value kept locally is the memo, which `writeMemo` both sends to the service and keeps
 * in the public field. Reads turn a missing value into a fallback (empty title, false flags, zero
 * frame components), and writes leave out components that are not finite instead of sending them.
 */
#include "engine/AXWindow.hpp"

#include <cmath>

namespace mosaro {

AXWindow::AXWindow(platform::WindowService& service, platform::ElementRef element, pid_t processIdentifier,
                   std::string applicationName, WindowID id)
    : service_(&service), element_(element), processIdentifier_(processIdentifier),
      applicationName_(std::move(applicationName)), id_(std::move(id)) {}

std::string AXWindow::title() const { return service_->title(element_).value_or(""); }
std::optional<Point> AXWindow::position() const { return service_->position(element_); }
std::optional<Size> AXWindow::size() const { return service_->size(element_); }
bool AXWindow::isNativeFullscreen() const { return service_->attributes(element_).isFullscreen.value_or(false); }
bool AXWindow::isMinimized() const { return service_->isMinimized(element_).value_or(false); }
std::optional<Size> AXWindow::minimumSize() const { return service_->minimumSize(element_); }
bool AXWindow::isParkedByPlatform() const { return service_->isParked(element_); }
std::optional<platform::WindowMemo> AXWindow::readMemo() const { return service_->memo(element_); }
std::optional<Rect> AXWindow::hiddenMark() const { return service_->hiddenMark(element_); }

void AXWindow::writeMemo(const std::optional<platform::WindowMemo>& value) {
    service_->setMemo(element_, value);
    // The field follows the value just sent, nullopt included, so later reads of `memo` match the
    // last write without asking the service.
    memo = value;
}

Rect AXWindow::frameOrZero() const {
    // Each component falls back on its own: a readable position at (40, 60) with an unreadable
    // size gives {40, 60, 0, 0}.
    auto p = position().value_or(Point{0, 0});
    auto s = size().value_or(Size{0, 0});
    return Rect{p.x, p.y, s.width, s.height};
}

// Missing role and subrole become "", missing modal and fullscreen flags false, and a missing size
// 0 by 0; the two settable flags are copied as given.
WindowTraits AXWindow::traits(const platform::WindowAttributes& a) {
    WindowTraits t;
    t.role = a.role.value_or("");
    t.subrole = a.subrole.value_or("");
    t.isSizeSettable = a.isSizeSettable;
    t.isPositionSettable = a.isPositionSettable;
    t.isModal = a.isModal.value_or(false);
    t.isNativeFullscreen = a.isFullscreen.value_or(false);
    t.width = a.size ? a.size->width : 0;
    t.height = a.size ? a.size->height : 0;
    return t;
}

WindowTraits AXWindow::traits() const { return traits(service_->attributes(element_)); }

namespace {
// A value the window service cannot carry (NaN, infinity) is not written at all.
bool writable(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool writable(Size s) { return std::isfinite(s.width) && std::isfinite(s.height); }
}  // namespace

// A fully finite frame goes out in one call; otherwise origin and size are sent apart, each only
// when finite. Example: {10, 20, NaN, 300} sends only setPosition(10, 20) and leaves the size as
// it is.
void AXWindow::setFrame(const Rect& frame) const {
    if (writable(frame.origin()) && writable(frame.size())) {
        service_->setFrame(element_, frame);
        return;
    }
    if (writable(frame.origin())) service_->setPosition(element_, frame.origin());
    if (writable(frame.size())) service_->setSize(element_, frame.size());
}

void AXWindow::setPosition(Point origin) const {
    if (writable(origin)) service_->setPosition(element_, origin);
}

void AXWindow::setMinimized(bool minimized) const { service_->setMinimized(element_, minimized); }

// Raise, then main window, then the application by its process identifier.
void AXWindow::raiseAndActivate() const {
    service_->raise(element_);
    service_->setMain(element_);
    service_->activateApplication(processIdentifier_);
}

bool AXWindow::close() const { return service_->pressCloseButton(element_); }

}  // namespace mosaro
