#pragma once
// The text of the default mosaro.conf: the user's first configuration and the
// documentation of the format. Every section appears once, every setting with its
// built-in default and a comment. 231 lines joined by LF, no final line feed.

#include <string_view>

namespace mosaro {

struct DefaultConfigTemplate {
    static const std::string_view contents;
};

}  // namespace mosaro
