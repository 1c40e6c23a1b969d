#include "platform/file.h"

#include <sys/stat.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kelvaris {

FILE* openRegularFile(const char* name) {
#if defined(_WIN32)
    struct _stat st;
    if (_stat(name, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return nullptr;
    return std::fopen(name, "rb");
#else
    // Opened without waiting (a FIFO would wait for its writer), then
    // checked: only a regular file is read.
    const int fd = open(name, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "r");
    if (!f) close(fd);
    return f;
#endif
}

}  // namespace kelvaris
