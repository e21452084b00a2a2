#pragma once

namespace mosaro {

class ConfigWatcher {
public:
    virtual ~ConfigWatcher() = default;
};

}  // namespace mosaro
