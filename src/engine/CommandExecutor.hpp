#pragma once

namespace mosaro {

class CommandExecutor {
public:
    virtual ~CommandExecutor() = default;
};

}  // namespace mosaro
