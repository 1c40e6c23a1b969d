#include "platform/input.h"

namespace kelvaris {

LineSource lineSource = nullptr;

}  // namespace kelvaris

#if defined(_WIN32)
#include <windows.h>

namespace kelvaris {

int bioskey() {
    if (lineSource) return 1;
    static int init = 0, pipe = 0;
    static HANDLE inh;
    DWORD dw;
    if (!init) {
        init = 1;
        inh = GetStdHandle(STD_INPUT_HANDLE);
        pipe = !GetConsoleMode(inh, &dw);
        if (!pipe) {
            SetConsoleMode(inh, dw & ~(ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT));
            FlushConsoleInputBuffer(inh);
        }
    }
    if (pipe) {
        if (!PeekNamedPipe(inh, nullptr, 0, nullptr, &dw, nullptr)) return 1;
        return dw != 0;
    }
    GetNumberOfConsoleInputEvents(inh, &dw);
    return dw <= 1 ? 0 : static_cast<int>(dw);
}

}  // namespace kelvaris
#else
#include <sys/select.h>

namespace kelvaris {

int bioskey() {
    if (lineSource) return 1;
    fd_set readfds;
    FD_ZERO(&readfds);
    FD_SET(0, &readfds);
    struct timeval tv = {0, 0};
    select(16, &readfds, nullptr, nullptr, &tv);
    return FD_ISSET(0, &readfds);
}

}  // namespace kelvaris
#endif
