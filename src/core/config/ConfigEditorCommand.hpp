#pragma once
// The shell command line that opens the configuration file in the user's editor.

#include <string>
#include <string_view>

namespace mosaro {

struct ConfigEditorCommand {
    // The editor setting trimmed of blanks (not line breaks) and the quoted path; an empty
    // setting gives "xdg-open <path>", the desktop's own program for the file. The setting
    // itself is the user's own command-line fragment and goes in verbatim; only the path is
    // quoted.
    static std::string command(std::string_view editor, std::string_view path);
    // The text between single quotes, every embedded single quote written as '\'' so that
    // a POSIX shell reads back exactly the text.
    static std::string shellQuoted(std::string_view text);
};

}  // namespace mosaro
