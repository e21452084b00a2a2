#pragma once
// The master badges shown on the master window of each display.

namespace mosaro {

class MasterBadgeController {
public:
    void hideAll() { visibleCount_ = 0; }
    int visibleCount() const { return visibleCount_; }

private:
    int visibleCount_ = 0;
};

}  // namespace mosaro
