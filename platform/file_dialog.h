// File dialogs that do not block: the editor starts one and polls it from its idle, so the
// host keeps painting and running while the user chooses. At run time the dialog is zenity in
// a child process; tests install a scripted runner instead. User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FileFilter {
    std::string name;     // "KYT Banks"
    std::string pattern;  // "*.kyb"
};

struct FileDialogRequest {
    bool save = false;  // save dialog (asks before replacing a file), else open (file must exist)
    std::string title;
    std::vector<FileFilter> filters;
    int selectedFilter = 0;
    std::string folder;            // where the dialog opens, ending in '/'
    std::string fileName;          // the name it proposes
    std::string defaultExtension;  // without the dot
};

class PendingDialog {
public:
    enum class State { Running, Chosen, Cancelled };
    virtual ~PendingDialog() = default;
    // Never blocks. Once it has answered Chosen or Cancelled it keeps that answer.
    virtual State poll() = 0;
    // The chosen full path (after Chosen).
    virtual std::string path() const = 0;
};

class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Null when no dialog can be shown (the operation then does nothing).
    virtual std::unique_ptr<PendingDialog> startFileDialog(const FileDialogRequest& request) = 0;
};

DialogRunner& dialogRunner();
// Replaces the runner (null restores zenity); returns the previous one.
DialogRunner* setDialogRunner(DialogRunner* runner);

// The zenity arguments for a request, program name first.
std::vector<std::string> zenityFileArguments(const FileDialogRequest& request);
// A typed name without an extension gets the default one.
std::string withDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace platform
