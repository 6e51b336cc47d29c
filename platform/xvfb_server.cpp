/*
 * Starts a private Xvfb server for tests, points DISPLAY at it, and on destruction stops it and
 * puts DISPLAY back. The constructor forks Xvfb with -displayfd and reads the display number it
 * writes into a pipe; on any failure it leaves a message in failure and does not touch DISPLAY.
 */
#include "platform/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {
constexpr int kStartTimeoutMs = 15000;
}  // namespace

XvfbServer::XvfbServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        failure = "no pipe for Xvfb";
        return;
    }
    pid = fork();
    if (pid < 0) {
        failure = "cannot fork for Xvfb";
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return;
    }
    if (pid == 0) {
        close(pipeEnds[0]);
        // The server goes when the test process goes, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, the signal will never come, so the child
        // leaves at once.
        if (getppid() == 1) _exit(1);
        const int quiet = open("/dev/null", O_RDWR);
        if (quiet >= 0) {
            dup2(quiet, STDIN_FILENO);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        const std::string fd = std::to_string(pipeEnds[1]);
        // Xvfb picks a free display and writes its number to the descriptor.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1440x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end so that read sees end of file once the child exits or exec
    // fails.
    close(pipeEnds[1]);
    std::string number;
    pollfd waiting{pipeEnds[0], POLLIN, 0};
    // Each wait allows up to 15 s; reading stops at the newline, a closed pipe or a silent
    // timeout.
    while (poll(&waiting, 1, kStartTimeoutMs) > 0) {
        char c = 0;
        if (read(pipeEnds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(pipeEnds[0]);
    if (number.empty()) {
        failure = "Xvfb did not start (is it installed?)";
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
        return;
    }
    display = ":" + number;
    if (const char* old = std::getenv("DISPLAY")) {
        hadDisplay = true;
        previousDisplay = old;
    }
    setenv("DISPLAY", display.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (hadDisplay)
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    else if (!display.empty())
        unsetenv("DISPLAY");
}

}  // namespace platform
