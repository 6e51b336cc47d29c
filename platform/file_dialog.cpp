/*
 * Runs file dialogs as zenity child processes that the caller polls instead of waiting on.
 * ZenityRunner builds the argument list with zenityFileArguments, spawns zenity with its standard
 * output on a non-blocking pipe, and hands back a ZenityDialog. Each poll drains whatever the pipe
 * holds, checks without waiting whether the child has exited, and then fixes the answer as Chosen
 * or Cancelled. The runner in use is a file-scope pointer that setDialogRunner swaps, falling back
 * to the zenity runner. withDefaultExtension appends an extension to a chosen name that has none.
 */
#include "platform/file_dialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace platform {
namespace {

// zenity in a child process, its answer read from a pipe without blocking. The child is
// spawned, not forked: a host has many threads, and a forked copy could deadlock before exec.
class ZenityDialog : public PendingDialog {
public:
    ZenityDialog(pid_t child, int output) : child(child), output(output) {}
    ~ZenityDialog() override {
        // The editor closed while the dialog was up: take the dialog down with it.
        if (state == State::Running) {
            ::kill(child, SIGTERM);
            // Waiting with no options reaps the terminated child, so it does not remain as a
            // zombie.
            reap(0);
        }
        if (output >= 0) ::close(output);
    }

    State poll() override {
        if (state != State::Running) return state;
        // Draining before the exit check keeps a child that writes a long path from stalling on a
        // full pipe.
        drain();
        int status = 0;
        if (!reap(WNOHANG, &status)) return state;
        // A second drain collects bytes written between the first read and the exit.
        drain();
        // Exit 0 with a path: chosen; anything else (1: cancelled, -1: no display) cancels.
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
            answer.pop_back();
        const bool chosen =
            exited && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.empty();
        state = chosen ? State::Chosen : State::Cancelled;
        return state;
    }
    std::string path() const override { return answer; }

private:
    void drain() {
        char buffer[512];
        for (;;) {
            const ssize_t got = ::read(output, buffer, sizeof buffer);
            if (got > 0) {
                // Bytes past 64 KiB are still read but dropped, so the pipe keeps emptying while
                // the answer stays bounded.
                if (answer.size() < 65536) answer.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            // Only an interrupted read is retried; an empty non-blocking pipe (EAGAIN) or end of
            // file (0) ends the drain.
            if (got < 0 && errno == EINTR) continue;
            return;
        }
    }
    // True once the child is gone.
    bool reap(int options, int* status = nullptr) {
        int ignored = 0;
        pid_t waited = 0;
        do {
            waited = ::waitpid(child, status != nullptr ? status : &ignored, options);
        } while (waited < 0 && errno == EINTR);
        // Under WNOHANG, waitpid returns 0 while the child still runs.
        if (waited == 0) return false;
        // A host that ignores SIGCHLD reaps children itself (ECHILD): the answer still counts.
        exited = waited == child || errno == ECHILD;
        // After a failed waitpid, the status is zeroed so WIFEXITED and WEXITSTATUS read as a
        // clean exit, and the answer text together with exited decides the outcome.
        if (waited < 0 && status != nullptr) *status = 0;
        return true;
    }

    pid_t child;
    int output;
    std::string answer;
    State state = State::Running;
    bool exited = false;
};

class ZenityRunner : public DialogRunner {
public:
    std::unique_ptr<PendingDialog> startFileDialog(const FileDialogRequest& request) override {
        std::vector<std::string> arguments = zenityFileArguments(request);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        int pipeEnds[2];
        // O_CLOEXEC keeps both ends out of other children; the dup2 in the spawn actions gives
        // zenity a standard output that survives exec.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return nullptr;
        ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        pid_t child = 0;
        const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (failed != 0) {
            ::close(pipeEnds[0]);
            // The missing-zenity notice is printed once per runner, not on every request.
            if (!toldMissing) {
                toldMissing = true;
                std::fprintf(stderr,
                             "KYT Calorvane2: cannot run zenity, so file dialogs are not "
                             "available; install zenity to load and save presets and banks\n");
            }
            return nullptr;
        }
        return std::make_unique<ZenityDialog>(child, pipeEnds[0]);
    }

private:
    bool toldMissing = false;
};

ZenityRunner zenity;
DialogRunner* current = &zenity;

}  // namespace

DialogRunner& dialogRunner() { return *current; }

DialogRunner* setDialogRunner(DialogRunner* runner) {
    DialogRunner* previous = current;
    current = runner != nullptr ? runner : &zenity;
    return previous;
}

std::vector<std::string> zenityFileArguments(const FileDialogRequest& request) {
    // folder and fileName are joined directly, so the folder must end in '/' for the name to land
    // inside it.
    std::vector<std::string> arguments = {"zenity", "--file-selection", "--title=" + request.title,
                                          "--filename=" + request.folder + request.fileName};
    if (request.save) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    // zenity selects the first filter it is given: the selected one goes first.
    const auto filterArgument = [](const FileFilter& filter) {
        // "*.*" means every file here, also names without a dot.
        return "--file-filter=" + filter.name + " | " +
               (filter.pattern == "*.*" ? "*" : filter.pattern);
    };
    const auto count = static_cast<int>(request.filters.size());
    // An out-of-range selectedFilter puts nothing in front, and the filters then follow in their
    // given order; with filters A, B, C and selectedFilter 2 the order is C, A, B.
    if (request.selectedFilter >= 0 && request.selectedFilter < count)
        arguments.push_back(
            filterArgument(request.filters[static_cast<std::size_t>(request.selectedFilter)]));
    for (int i = 0; i < count; ++i)
        if (i != request.selectedFilter)
            arguments.push_back(filterArgument(request.filters[static_cast<std::size_t>(i)]));
    return arguments;
}

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // An empty extension, or a path ending in '/' with no name, comes back unchanged.
    if (extension.empty() || nameStart >= path.size()) return path;
    // Any dot in the last name counts as an extension, and dots in folder names are ignored:
    // "/a.b/bank" becomes "/a.b/bank.kyb", while "bank.v1" stays as it is.
    if (path.find('.', nameStart) != std::string::npos) return path;
    return path + "." + extension;
}

}  // namespace platform
