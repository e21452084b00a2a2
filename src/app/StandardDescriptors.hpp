#pragma once
// Descriptors 0, 1 and 2 that whoever started us left closed (`mosaro URL <&- >&- 2>&-`)
// would be taken by the next files opened: the lock would become standard input and a
// socket standard error, where log lines then go. Both programs open each closed one on
// /dev/null before anything else.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace mosaro::app {

inline void openClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, which is this one.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened > 2) ::close(opened);
    }
}

}  // namespace mosaro::app
