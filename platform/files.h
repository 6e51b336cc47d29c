// The few file-system and terminal questions the command-line tools ask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// True when both paths name the same existing file (links and relative paths resolved).
bool sameFile(const std::string& first, const std::string& second);
bool fileExists(const std::string& path);
// A fresh name beside `path` for writing before an atomic rename.
std::string temporaryNameBeside(const std::string& path);
// Renames `from` over `to` in one step; false on failure.
bool replaceFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);
bool isTerminal(int fd);
// The user's ~/.vst folder.
std::string userVstFolder();

// What a path names, symbolic links followed.
enum class FileType { Missing, Regular, Folder, Special, Unreachable };
struct FileStatus {
    FileType type = FileType::Missing;
    unsigned mode = 0;  // permission bits
    unsigned owner = 0, group = 0;
    std::string reason;  // why it is Unreachable
};
FileStatus fileStatus(const std::string& path);

// `path` with every symbolic link along it followed, also a dangling last one, and made absolute
// with "." and ".." removed: the name the bytes finally go to. `path` itself when a link loops.
std::string resolvedPath(const std::string& path);
// The folder part of `path` ("." when it has none).
std::string folderOf(const std::string& path);
// True when this process may write (or create files in) `path`.
bool mayWrite(const std::string& path);
// Best effort: mode and owner as another file had them.
bool setModeAndOwner(const std::string& path, unsigned mode, unsigned owner, unsigned group);
// Copies a file's bytes to an already existing file (a device, a pipe) or, with an empty
// `to`, to standard output. False with the reason in `error`.
bool copyInto(const std::string& from, const std::string& to, std::string* error);
// Copies everything on standard input into a new file at `path`. False with the reason.
bool spoolStandardInput(const std::string& path, std::string* error);
// Size in bytes of a regular file, or -1.
long long fileSize(const std::string& path);
// Writes `bytes` as a new file (or over a file this process just created). False with the reason.
bool writeNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error);
// The system's words for the last failed call ("Permission denied").
std::string lastErrorText();
// A folder for temporary files: $TMPDIR, else /tmp.
std::string temporaryFolder();

}  // namespace platform
