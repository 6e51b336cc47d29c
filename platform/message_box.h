// The few messages the effect shows a user (file errors). At run time they appear in a dialog
// (zenity, when installed) or on standard error; tests install a recording sink instead.
// Called on the user-interface thread; never on the audio path.
#pragma once

#include <string>

namespace platform {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showError(const std::string& caption, const std::string& text) = 0;
};

void showErrorMessage(const std::string& caption, const std::string& text);
// Whether the dialog waits for the user (the default) or returns at once, the dialog running
// on as a child process until pollMessageBoxes reaps it. An editor switches waiting off around
// its file operations, so that the host keeps running while a message is up.
void setMessageBoxesWait(bool wait);
// Reaps message boxes that have closed; one that could not be shown goes to standard error.
void pollMessageBoxes();
// Replaces where messages go (null restores the dialog); returns the previous sink.
MessageSink* setMessageSink(MessageSink* sink);

}  // namespace platform
