#pragma once
// The options of the layout the configuration names in [general] layout: one section,
// headed with the layout's name, with the controls of exactly the keys that layout reads.
// Every layout's section is made once; the one of the configured layout is shown, so
// another layout chosen anywhere (the picker above, the menu, a key, the file) swaps the
// section at once and no control is ever destroyed while it reports a change. The per-display
// layouts play no part. Every control writes its key on every change (sliders on every step).

#include <QWidget>

#include <map>

#include "core/layout/LayoutKind.hpp"
#include "platform/Subscription.hpp"

namespace mosaro {
class WindowManager;
}

namespace mosaro::app {

class FormSection;

class LayoutOptionsSection final : public QWidget {
    Q_OBJECT

public:
    explicit LayoutOptionsSection(WindowManager& manager, QWidget* parent = nullptr);

    // The section of a layout; exactly the one of the configured layout is shown.
    FormSection* section(LayoutKind kind) const { return sections_.at(kind); }
    FormSection* shownSection() const;

private:
    void refresh();

    WindowManager& manager_;
    std::map<LayoutKind, FormSection*> sections_;
    platform::Subscription observer_;
};

}  // namespace mosaro::app
