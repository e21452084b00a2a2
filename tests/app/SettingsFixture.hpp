#pragma once
// The settings window over a started engine on the in-memory desktop, with mosaro.conf in a
// temporary directory: helpers to read the file, to see which of its lines a change touched,
// and to find the window's controls by name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/WindowPresenter.hpp"
#include "app/windows/SettingsWindow.hpp"
#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/FileIO.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {

// The lines a change removed and added: what lies between the longest common beginning
// and the longest common end of the two texts.
struct LineChange {
    std::vector<std::string> removed;
    std::vector<std::string> added;
};

inline std::vector<std::string> splitAtNewlines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

inline LineChange lineChange(std::string_view before, std::string_view after) {
    const auto a = splitAtNewlines(before);
    const auto b = splitAtNewlines(after);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    return {{a.begin() + static_cast<std::ptrdiff_t>(head), a.end() - static_cast<std::ptrdiff_t>(tail)},
            {b.begin() + static_cast<std::ptrdiff_t>(head), b.end() - static_cast<std::ptrdiff_t>(tail)}};
}

class SettingsFixture : public EngineFixture {
public:
    ~SettingsFixture() override {
        window.reset();
        app::WindowPresenter::reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::filesystem::path file() const { return configDirectory / "mosaro.conf"; }
    std::string text() const { return fileio::readFile(file()).value_or("<unreadable>"); }
    void writeText(std::string_view contents) const { ASSERT_TRUE(fileio::writeFileAtomically(file(), contents)); }
    // Identifies the file on disk: an atomic replace gives a new one.
    ino_t inode() const {
        struct stat info {};
        return ::stat(file().c_str(), &info) == 0 ? info.st_ino : 0;
    }
    std::size_t reloads() const { return count("Reloading configuration"); }

    // The engine over `contents` (the default text when none is given), started, and the
    // settings window over it.
    app::SettingsWindow& open(std::string_view contents = DefaultConfigTemplate::contents) {
        writeText(contents);
        makeEngine().start();
        window = std::make_unique<app::SettingsWindow>(*engine);
        return *window;
    }

    template <class T>
    T* find(const QString& name) const {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Runs what the window queued for after the current handler.
    static void settle() { QCoreApplication::sendPostedEvents(); }

    std::unique_ptr<app::SettingsWindow> window;
};

}  // namespace mosaro::testing
