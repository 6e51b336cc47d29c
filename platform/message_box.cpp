#include "platform/message_box.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace platform {
namespace {

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
}

// Starts the zenity error dialog; 0 when it cannot be started. The child is spawned, not
// forked: a host has many threads, and a forked copy of it could deadlock on a lock held by
// one of them before it reaches exec.
pid_t startDialog(const std::string& caption, const std::string& text) {
    if (!hasDisplay()) return 0;
    std::string program = "zenity";
    std::string kind = "--error";
    std::string plain = "--no-markup";
    std::string title = "--title=" + caption;
    std::string message = "--text=" + text;
    char* arguments[] = {program.data(), kind.data(), plain.data(), title.data(), message.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0) return 0;
    return child;
}

// A modal error dialog through zenity; false when no dialog was shown.
bool showDialog(const std::string& caption, const std::string& text) {
    const pid_t child = startDialog(caption, text);
    if (child == 0) return false;
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A host that ignores SIGCHLD reaps the child itself: the dialog was shown all the same.
    if (waited < 0) return errno == ECHILD;
    // zenity answers 1 both when the user closes the dialog and when it cannot open the display:
    // only a confirmed dialog counts, and a second copy on standard error does no harm.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void printMessage(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s %s\n", caption.c_str(), text.c_str());
}

struct OpenBox {
    pid_t child;
    std::string caption;
    std::string text;
};

class DialogSink : public MessageSink {
public:
    void showError(const std::string& caption, const std::string& text) override {
        if (waiting) {
            if (!showDialog(caption, text)) printMessage(caption, text);
            return;
        }
        const pid_t child = startDialog(caption, text);
        if (child == 0) {
            printMessage(caption, text);
            return;
        }
        open.push_back({child, caption, text});
    }
    void poll() {
        for (std::size_t i = 0; i < open.size();) {
            int status = 0;
            pid_t waited = 0;
            do {
                waited = ::waitpid(open[i].child, &status, WNOHANG);
            } while (waited < 0 && errno == EINTR);
            if (waited == 0) {
                ++i;
                continue;
            }
            // As for the waiting dialog: only a confirmed one counts as shown; a host that
            // reaps children itself (ECHILD) showed it all the same.
            const bool shown = waited < 0 ? errno == ECHILD : WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!shown) printMessage(open[i].caption, open[i].text);
            open.erase(open.begin() + static_cast<long>(i));
        }
    }
    bool waiting = true;

private:
    std::vector<OpenBox> open;
};

DialogSink dialog;
MessageSink* current = &dialog;

}  // namespace

void showErrorMessage(const std::string& caption, const std::string& text) {
    current->showError(caption, text);
}

void setMessageBoxesWait(bool wait) { dialog.waiting = wait; }

void pollMessageBoxes() { dialog.poll(); }

MessageSink* setMessageSink(MessageSink* sink) {
    MessageSink* previous = current;
    current = sink != nullptr ? sink : &dialog;
    return previous;
}

}  // namespace platform
