#pragma once
// Two-way bindings of the settings window's controls to one configuration value each.
// Reading gives the value in the loaded configuration; writing rewrites that one setting
// in mosaro.conf and reloads with the source `settings`. The control then shows what the
// reloaded configuration holds, so a value the parser rejects or normalises springs back
// to what the file yields.

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/config/KeybindingProfileKind.hpp"
#include "core/config/MosaroConfig.hpp"
#include "core/layout/LayoutKind.hpp"
#include "core/support/EnumTokens.hpp"
#include "engine/ConfigFileEditor.hpp"
#include "engine/WindowManager.hpp"
#include "platform/Subscription.hpp"

namespace mosaro {

// The values a settings control may write, each with its configuration text.
template <class T>
struct ConfigTokenConvertible;

template <>
struct ConfigTokenConvertible<bool> {
    static std::string configToken(bool value) { return value ? "true" : "false"; }
};

template <>
struct ConfigTokenConvertible<std::int64_t> {
    static std::string configToken(std::int64_t value) { return std::to_string(value); }
};

template <>
struct ConfigTokenConvertible<double> {
    static std::string configToken(double value) { return mosaro::configToken(value); }
};

template <>
struct ConfigTokenConvertible<std::string> {
    static std::string configToken(const std::string& value) { return value; }
};

// Layouts, the master's new-window status, the hide strategy, the binding profile: their
// tokens.
template <TokenEnum E>
struct ConfigTokenConvertible<E> {
    static std::string configToken(E value) { return std::string(mosaro::configToken(value)); }
};

template <class T>
concept ConfigTokenValue = requires(const T& value) {
    { ConfigTokenConvertible<T>::configToken(value) } -> std::convertible_to<std::string>;
};

template <ConfigTokenValue T>
class SettingBinding {
public:
    using Getter = std::function<T(const MosaroConfig&)>;

    SettingBinding(WindowManager& engine, Getter getter, std::string key, std::string section)
        : engine_(&engine), getter_(std::move(getter)), key_(std::move(key)), section_(std::move(section)) {}

    T get() const { return getter_(*engine_->config); }

    void set(const T& value) const {
        engine_->rewriteSetting(ConfigTokenConvertible<T>::configToken(value), key_, section_);
        engine_->reload(OperationSource::settings);
    }

    // Calls `observer` with the value after every change of the loaded configuration.
    [[nodiscard]] platform::Subscription observe(std::function<void(const T&)> observer) const {
        return engine_->config.observe(
            [getter = getter_, observer = std::move(observer)](const MosaroConfig& config) { observer(getter(config)); });
    }

    const std::string& key() const { return key_; }
    const std::string& section() const { return section_; }

private:
    WindowManager* engine_;
    Getter getter_;
    std::string key_;
    std::string section_;
};

// A binding over the value `getter` reads from the configuration, e.g.
//   binding(engine, [](const MosaroConfig& c) { return c.general.layout; }, "layout", "general")
template <class Getter>
    requires std::invocable<const Getter&, const MosaroConfig&>
auto binding(WindowManager& engine, Getter getter, std::string key, std::string section) {
    using T = std::remove_cvref_t<std::invoke_result_t<const Getter&, const MosaroConfig&>>;
    return SettingBinding<T>(engine, std::move(getter), std::move(key), std::move(section));
}

// A binding over a number of the configuration (gaps, ratios, sizes), written with the
// number's configuration text.
inline SettingBinding<double> numberBinding(WindowManager& engine, std::function<double(const MosaroConfig&)> getter,
                                            std::string key, std::string section) {
    return SettingBinding<double>(engine, std::move(getter), std::move(key), std::move(section));
}

}  // namespace mosaro
