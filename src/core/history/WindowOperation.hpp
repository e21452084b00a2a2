#pragma once
// What happened to windows in one operation of the engine.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/dispatch/Command.hpp"

namespace mosaro {

struct WindowOperation {
    enum class Kind {
        command,        // executedCommand
        framesChanged,  // stabilised
        tilingEnabled,  // enabled
        adopted,
        removed,
        masterChanged,
        parked,
        unparked,
        focusFollowed,
        promoted,
        reordered,
    };

    Kind kind = Kind::adopted;
    Command executedCommand;  // command
    bool stabilised = false;  // framesChanged: the windows kept their slots
    bool enabled = false;     // tilingEnabled: switched on (true) or off (false)

    static WindowOperation command(Command c) {
        WindowOperation op = of(Kind::command);
        op.executedCommand = std::move(c);
        return op;
    }
    static WindowOperation framesChanged(bool stabilised) {
        WindowOperation op = of(Kind::framesChanged);
        op.stabilised = stabilised;
        return op;
    }
    static WindowOperation tilingEnabled(bool enabled) {
        WindowOperation op = of(Kind::tilingEnabled);
        op.enabled = enabled;
        return op;
    }
    static WindowOperation adopted() { return of(Kind::adopted); }
    static WindowOperation removed() { return of(Kind::removed); }
    static WindowOperation masterChanged() { return of(Kind::masterChanged); }
    static WindowOperation parked() { return of(Kind::parked); }
    static WindowOperation unparked() { return of(Kind::unparked); }
    static WindowOperation focusFollowed() { return of(Kind::focusFollowed); }
    static WindowOperation promoted() { return of(Kind::promoted); }
    static WindowOperation reordered() { return of(Kind::reordered); }

    // Whether executing this command is worth a history entry: commands that only open
    // something, run a program, quit or reload leave the windows alone.
    static bool isRecorded(const Command& command);

    // German name shown in the history ("Befehl " and the command for commands).
    std::string displayName() const;
    // Name of the system symbol shown beside the entry.
    std::string_view symbolName() const;

    // Same kind and equal payloads; fields that the kind does not use are ignored.
    bool operator==(const WindowOperation& other) const;

  private:
    static WindowOperation of(Kind k) {
        WindowOperation op;
        op.kind = k;
        return op;
    }
};

// Prints `displayName`.
std::ostream& operator<<(std::ostream& os, const WindowOperation& operation);

}  // namespace mosaro

template <>
struct std::hash<mosaro::WindowOperation> {
    std::size_t operator()(const mosaro::WindowOperation& operation) const noexcept;
};
