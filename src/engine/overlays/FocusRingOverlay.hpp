#pragma once
// A ring drawn around a window (the focused one, or the newest). The drawing lives in the
// application; the engine tells it where and when.

#include <string>

namespace mosaro {

class FocusRingOverlay {
public:
    explicit FocusRingOverlay(std::string label) : label_(std::move(label)) {}
    const std::string& label() const { return label_; }
    bool isVisible() const { return visible_; }
    void orderOut() { visible_ = false; }

private:
    std::string label_;
    bool visible_ = false;
};

}  // namespace mosaro
