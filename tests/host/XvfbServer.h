#pragma once
// An Xvfb server for the window tests, started and stopped by the test itself.
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace hosttest {

// Whether this process has talked to an X server (see __lsan_is_turned_off in WindowPixelsTest).
inline bool openedX11 = false;

// An X server without a screen of its own, for as long as the object lives. It takes a display
// number of its own choosing far above the ones other X servers on the machine start from, so
// that no client of another server can end up on it.
class Xvfb {
public:
    // The screen is width x height x 24.
    explicit Xvfb(const std::string& screen = "1024x768x24") {
        for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
            const int number = 400 + int((unsigned(getpid()) * 7919u + unsigned(attempt) * 104729u) % 20000u);
            start(number, screen);
        }
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }  // empty when it did not start

    // Points this process's X clients at the server. The server has no session bus beside it:
    // without an address of its own, libdbus (which SDL asks when audio and video start) would
    // "autolaunch" one through the X display by forking this many-threaded process, and under
    // AddressSanitizer that child can block for good in the allocator before it execs, with the
    // parent waiting on it. A bus address that nothing listens on fails at once instead.
    void use() const {
        openedX11 = true;
        setenv("DISPLAY", display_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavrel-test-bus", 1);
    }

private:
    void start(int number, const std::string& screen) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string name = ":" + std::to_string(number);
        pid_ = fork();
        if (pid_ == 0) {
            // Dies with the test: a test process that ends abnormally must not leave a server
            // holding the test runner's output open.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number and a line break (in two writes: the pipe stays
        // open for the second) once it takes connections; nothing when it could not start.
        std::string got;
        char c = 0;
        while (pid_ > 0 && got.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') got += c;
        close(fds[0]);
        if (c == '\n' && std::atoi(got.c_str()) == number) {
            display_ = name;
            return;
        }
        stop();
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace hosttest
