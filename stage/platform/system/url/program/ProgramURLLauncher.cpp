#include "stage/platform/system/url/program/ProgramURLLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "stage/platform/system/OpenURL.h"

namespace stage {

bool ProgramURLLauncher::launch(const std::string& address) { return launchProgram(program_, address); }

bool launchProgram(const std::string& program, const std::string& address) {
    if (program.empty()) return false;
    // The child reports a failed exec through this pipe; a successful exec closes it unseen.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    std::string arg0 = program;
    std::string arg1 = address;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};

    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // Fork again so that the launcher is adopted by init and never left as our zombie.
        pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        close(report[0]);
        setsid();
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            close(devnull);
        }
        execvp(argv[0], argv);
        int err = errno;
        ssize_t written = write(report[1], &err, sizeof err);
        (void)written;
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    return forked && n == 0;
}

}  // namespace stage
