// Where a tool's output goes, decided before any work, so that no tool ever loses a file:
// an existing file is replaced only when the user said --overwrite (-y), never one of the
// run's own inputs by whatever name, never a read-only one; a symbolic link is written
// through to its target, a replaced file keeps its mode and owner, and devices and pipes
// (/dev/null, a FIFO) are written into, never renamed over.
//
// Writing goes to a temporary file first: beside the target, renamed over it in one step, or,
// for standard output and special files, in the temporary folder and copied out at the end.
// Until then, and whenever anything fails, the target is untouched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct OutputRules {
    bool overwrite = false;
    // Files the run reads: none of them may be written.
    std::vector<std::string> inputs;
    // Extensions the output may have (lower case, without the dot); empty allows any.
    std::vector<std::string> extensions;
};

struct OutputFile {
    enum class Kind { StandardOutput, NewFile, ExistingFile, Special };
    std::string given;  // as the user wrote it, for messages
    std::string path;   // where the bytes go: links followed, absolute
    Kind kind = Kind::NewFile;
    unsigned mode = 0, owner = 0, group = 0;  // of the file replaced

    bool streamed() const { return kind == Kind::StandardOutput || kind == Kind::Special; }
    // Where the bytes are written before `finish`.
    std::string temporaryPath() const;
    // Moves the finished temporary file into place (or copies it out); removes it either way.
    // False with "cannot write PATH: reason" in `error`.
    bool finish(const std::string& temporary, std::string* error) const;
    // For a writer that renames its own temporary file over `path`: gives the replaced file's
    // mode and owner back to the new one.
    void keepMode() const;
    // The whole file at once: temporary file, then `finish`.
    bool write(const std::vector<std::uint8_t>& bytes, std::string* error) const;
};

// The output `given` ("-" is standard output) checked against `rules`; nothing, with the path
// and the reason in `error`, when it must not be written.
std::optional<OutputFile> checkOutput(const std::string& given, const OutputRules& rules,
                                      std::string* error);

// True when two outputs would land in the same file.
bool sameDestination(const OutputFile& first, const OutputFile& second);

// "--overwrite", "-y": the words every tool takes for "replace existing files".
bool isOverwriteOption(const std::string& argument);
