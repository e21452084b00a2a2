#pragma once
// Controls bound directly to one value of the configuration: each shows what the loaded
// configuration holds and writes on every change the user makes (every switch, every pick,
// every step of a slider or stepper), through the setting's write path, which rewrites the
// one line and reloads. After its write the control shows the reloaded value again, so a
// write that failed, or a value the reader does not take, springs back to the file's value.
//
// A control refreshes itself from every loaded configuration with its signals blocked: a
// reload never writes.

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "app/settings/SettingsForm.hpp"
#include "engine/SettingsBinding.hpp"
#include "engine/WindowManager.hpp"
#include "platform/Subscription.hpp"

class QLabel;
class QToolButton;

namespace mosaro::app {

// How a control reads its value and what its change does.
template <class T>
struct ValueAccess {
    std::function<T()> read;
    std::function<void(const T&)> write;
};

template <ConfigTokenValue T>
ValueAccess<T> accessOf(SettingBinding<T> binding) {
    return {[binding] { return binding.get(); }, [binding](const T& value) { binding.set(value); }};
}

// A switch with its text.
class BoundToggle final : public QCheckBox {
    Q_OBJECT

public:
    BoundToggle(const QString& text, WindowManager& manager, ValueAccess<bool> value, QWidget* parent = nullptr);
    void refresh();

private:
    ValueAccess<bool> value_;
    platform::Subscription observer_;
};

// A choice among entries; a value that matches no entry leaves the picker without a
// selection (the file keeps its value until the user picks one).
template <class T>
class BoundPicker final : public QComboBox {
public:
    using Entries = std::vector<std::pair<QString, T>>;

    BoundPicker(WindowManager& manager, Entries entries, ValueAccess<T> value, QWidget* parent = nullptr)
        : QComboBox(parent), entries_(std::move(entries)), value_(std::move(value)) {
        for (const auto& entry : entries_) addItem(entry.first);
        setSizeAdjustPolicy(QComboBox::AdjustToContents);
        guardWheel(this);
        connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index < 0 || index >= static_cast<int>(entries_.size())) return;
            value_.write(entries_[static_cast<std::size_t>(index)].second);
            refresh();
        });
        observer_ = manager.config.observe([this](const MosaroConfig&) { refresh(); });
        refresh();
    }

    void refresh() {
        const T current = value_.read();
        int index = -1;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].second == current) index = static_cast<int>(i);
        quietly(this, [index](QComboBox* box) { box->setCurrentIndex(index); });
    }

private:
    Entries entries_;
    ValueAccess<T> value_;
    platform::Subscription observer_;
};

// A slider over a number in steps of 1 / `divisor` (0.05 is 1/20), with a label that shows
// the configured value (not the slider's position: a value beyond the range shows as it is).
class BoundSlider final : public QWidget {
    Q_OBJECT

public:
    using Label = std::function<QString(double)>;
    BoundSlider(WindowManager& manager, ValueAccess<double> value, int minimum, int maximum, double divisor, Label label,
                QWidget* parent = nullptr);
    QSlider* slider() const { return slider_; }
    QString labelText() const;
    void refresh();

private:
    ValueAccess<double> value_;
    double divisor_;
    Label label_;
    QSlider* slider_ = nullptr;
    QLabel* text_ = nullptr;
    platform::Subscription observer_;
};

// A whole number with a minus and a plus button; the label shows the number.
class BoundStepper final : public QWidget {
    Q_OBJECT

public:
    using Label = std::function<QString(std::int64_t)>;
    BoundStepper(WindowManager& manager, ValueAccess<std::int64_t> value, std::int64_t minimum, std::int64_t maximum,
                 Label label, QWidget* parent = nullptr);
    QToolButton* minus() const { return minus_; }
    QToolButton* plus() const { return plus_; }
    QString labelText() const;
    void refresh();

private:
    void step(std::int64_t by);

    ValueAccess<std::int64_t> value_;
    std::int64_t minimum_;
    std::int64_t maximum_;
    Label label_;
    QLabel* text_ = nullptr;
    QToolButton* minus_ = nullptr;
    QToolButton* plus_ = nullptr;
    platform::Subscription observer_;
};

// Percentages of a ratio: the value times 100 with the fraction cut off ("—" when that has
// no whole number).
QString percentText(double ratio);

}  // namespace mosaro::app
