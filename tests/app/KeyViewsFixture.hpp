#pragma once
// An engine whose configuration is the default file plus some lines of a test, loaded, for
// the key-binding views; and a few helpers to read the views.

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/config/DefaultConfigTemplate.hpp"
#include "core/support/FileIO.hpp"
#include "engine/EngineFixture.hpp"

namespace mosaro::testing {

class KeyViewsFixture : public EngineFixture {
protected:
    ~KeyViewsFixture() override { closeAllWindows(); }

    // Deletes every top-level widget (a sheet goes with its host, so each is checked first).
    static void closeAllWindows() {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) windows.append(w);
        for (const auto& w : windows) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::filesystem::path file() const { return configDirectory / "mosaro.conf"; }
    std::string contents() const { return fileio::readFile(file()).value_or("<unreadable>"); }
    void write(const std::string& text) const {
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out << text;
    }
    // The default configuration with `extra` appended (and `profile` replacing hyprland).
    WindowManager& engineWith(const std::string& extra = {}, const std::string& profile = "hyprland") {
        std::string text(DefaultConfigTemplate::contents);
        const std::string line = "profile = hyprland";
        text.replace(text.find(line), line.size(), "profile = " + profile);
        if (!text.ends_with('\n')) text += '\n';
        write(text + extra);
        auto& engine = makeEngine();
        engine.reload(OperationSource::settings);
        return engine;
    }

    static std::vector<std::string> column(const QTreeWidget* list, int column) {
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(list->topLevelItem(i)->text(column).toStdString());
        return out;
    }
    static std::vector<std::string> selectedShortcuts(const QTreeWidget* list) {
        std::vector<std::string> out;
        for (const auto* item : list->selectedItems()) out.push_back(item->text(0).toStdString());
        return out;
    }
    static std::string text(const QLabel* label) { return label->text().toStdString(); }
};

}  // namespace mosaro::testing
