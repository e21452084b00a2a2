#pragma once

namespace mosaro {

class StatusWriter {
public:
    virtual ~StatusWriter() = default;
};

}  // namespace mosaro
