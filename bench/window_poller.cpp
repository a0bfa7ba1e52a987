// Times a program's start to its window on the screen, for bench/cold-start:
//
//   window_poller TITLE_PREFIX PROGRAM [ARGS...]
//
// starts PROGRAM, asks the X server every millisecond for the windows the window
// manager lists (_NET_CLIENT_LIST) and stops when one whose title begins with
// TITLE_PREFIX is viewable. Prints the milliseconds from the start, the program's
// resident memory then (KiB) and the number of shared objects it has mapped then, and
// ends the program. A separate process polling with a
// shell tool costs several milliseconds a try; this asks over one connection.

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

std::vector<xcb_window_t> clientList(xcb_connection_t* c, xcb_window_t root, xcb_atom_t list) {
    std::vector<xcb_window_t> out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!r) return out;
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    out.assign(w, w + xcb_get_property_value_length(r) / 4);
    free(r);
    return out;
}

std::string title(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t utf8) {
    for (auto [property, type] : {std::pair{name, utf8}, {XCB_ATOM_WM_NAME, XCB_ATOM_STRING}}) {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
        if (!r) continue;
        std::string t(static_cast<const char*>(xcb_get_property_value(r)),
                      size_t(xcb_get_property_value_length(r)));
        free(r);
        if (!t.empty()) return t;
    }
    return {};
}

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return v;
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Shared objects mapped by the process: distinct files whose name holds ".so".
long sharedObjects(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find(".so") != std::string::npos) files.insert(path);
    }
    return long(files.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_poller TITLE_PREFIX PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string prefix = argv[1];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "window_poller: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");

    const long long start = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    for (;;) {
        for (xcb_window_t w : clientList(c, root, list)) {
            if (title(c, w, name, utf8).rfind(prefix, 0) != 0 || !viewable(c, w)) continue;
            const long long ms = (nowNs() - start) / 1000000;
            std::printf("%lld %ld %ld\n", ms, residentKiB(pid), sharedObjects(pid));
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 0;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid || nowNs() - start > 30'000'000'000LL) {
            std::fprintf(stderr, "window_poller: no window \"%s\" shown\n", prefix.c_str());
            kill(pid, SIGKILL);
            return 1;
        }
        usleep(1000);
    }
}
