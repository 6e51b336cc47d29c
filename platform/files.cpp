/*
 * Thin wrappers over POSIX calls that the command-line tools use to inspect, copy and replace
 * files. Failures come back as false, -1 or a FileStatus, and lastErrorText turns errno into words
 * for the error strings. temporaryNameBeside and replaceFile together let a caller write a side
 * file and then rename it over the target in one step. resolvedPath follows links by hand, so even
 * a dangling last link yields the name it points at.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

bool sameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    // stat follows links, so an equal device and inode means one file even under two different
    // names.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool fileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::string temporaryNameBeside(const std::string& path) {
    // Unique within the process too: a batch writes several files at once.
    static std::atomic<unsigned> counter{0};
    // The process id keeps processes apart and the counter keeps calls within one apart:
    // "bank.kyb.part4242-0", then "bank.kyb.part4242-1".
    return path + ".part" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void removeFile(const std::string& path) { std::remove(path.c_str()); }

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

std::string userVstFolder() {
    const char* home = std::getenv("HOME");
    // Without HOME the folder is relative to the working directory: "./.vst".
    return std::string(home != nullptr ? home : ".") + "/.vst";
}

FileStatus fileStatus(const std::string& path) {
    FileStatus result;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        // A missing path is not an error: ENOENT keeps the default Missing type with an empty
        // reason, while other failures such as EACCES report Unreachable with the system's words.
        if (errno != ENOENT) {
            result.type = FileType::Unreachable;
            result.reason = lastErrorText();
        }
        return result;
    }
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    result.mode = status.st_mode & 07777;
    result.owner = status.st_uid;
    result.group = status.st_gid;
    result.type = S_ISREG(status.st_mode)   ? FileType::Regular
                  : S_ISDIR(status.st_mode) ? FileType::Folder
                                            : FileType::Special;
    return result;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/etc" gives "/", "a/b" gives "a", and "name" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

std::string currentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
}

// Joins and removes "." and ".." lexically; only for paths whose links are already resolved.
std::string normalized(const std::string& absolute) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Using <= lets the loop also visit the empty part after a trailing slash. Empty parts from
    // "//" and "." are skipped, and ".." at the root is dropped, so "/a/./b/../c" becomes "/a/c".
    while (start <= absolute.size()) {
        const auto end = std::min(absolute.find('/', start), absolute.size());
        const std::string part = absolute.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

}  // namespace

std::string resolvedPath(const std::string& path) {
    std::string current = path;
    // Forty hops bound a link loop; once they are used up, the path comes back as given.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            char target[PATH_MAX];
            // readlink does not terminate its output, so the returned length builds the string.
            const ssize_t length = ::readlink(current.c_str(), target, sizeof target - 1);
            if (length < 0) return path;
            const std::string next(target, static_cast<std::size_t>(length));
            // A relative target counts from the link's own folder, not from the working directory:
            // link "/x/l" pointing to "../y" continues as "/x/../y".
            current = next.front() == '/' ? next : folderOf(current) + "/" + next;
            continue;
        }
        // The last name is no link: resolve the folders above it.
        char folder[PATH_MAX];
        // With no slash, npos + 1 wraps to 0, so the whole string is the name.
        const std::string name = current.substr(current.find_last_of('/') + 1);
        // realpath resolves every link in the folder part; the last name, which is no link here or
        // does not exist, is appended as it stands.
        if (::realpath(folderOf(current).c_str(), folder) != nullptr) {
            if (name == "." || name == ".." || name.empty()) return normalized(std::string(folder) + "/" + name);
            // Avoids "//name" when the folder is the root.
            return std::string(folder) == "/" ? "/" + name : std::string(folder) + "/" + name;
        }
        // When even the folder cannot be resolved, for example because it does not exist, the path
        // is only made absolute and cleaned lexically.
        return normalized(current.front() == '/' ? current : currentFolder() + "/" + current);
    }
    return path;
}

bool mayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

bool setModeAndOwner(const std::string& path, unsigned mode, unsigned owner, unsigned group) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    // Only the owner (or root) may hand a file over; anyone else keeps it as theirs.
    if ((status.st_uid != owner || status.st_gid != group) && ::chown(path.c_str(), owner, group) != 0 &&
        ::geteuid() == 0)
        return false;
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

namespace {

// Copies everything `in` holds to `out`, retrying interrupted calls; false at the first failure.
bool copyAll(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 is end of input and counts as success; any other failure stops the copy at
        // once.
        if (got <= 0) return got == 0;
        // Short writes loop until the chunk is fully written, and a write of 0 bytes counts as
        // failure so the loop cannot spin.
        for (ssize_t done = 0; done < got;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            done += written;
        }
    }
}

}  // namespace

bool copyInto(const std::string& from, const std::string& to, std::string* error) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = lastErrorText();
        return false;
    }
    // Without O_CREAT or O_TRUNC the target must already exist, and a device or pipe is written to
    // as it is.
    const int out = to.empty() ? STDOUT_FILENO : ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        *error = lastErrorText();
        ::close(in);
        return false;
    }
    bool ok = copyAll(in, out);
    if (!ok) *error = lastErrorText();
    ::close(in);
    // Standard output is never closed here; a failing close is reported only when the copy
    // succeeded, so the first error is the one kept.
    if (out != STDOUT_FILENO && ::close(out) != 0 && ok) {
        *error = lastErrorText();
        ok = false;
    }
    return ok;
}

bool spoolStandardInput(const std::string& path, std::string* error) {
    // O_EXCL fails when anything, even a link, already exists at the path, and mode 0600 leaves
    // the spooled data readable only by its owner.
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        *error = lastErrorText();
        return false;
    }
    bool ok = copyAll(STDIN_FILENO, out);
    if (!ok) *error = lastErrorText();
    if (::close(out) != 0 && ok) {
        *error = lastErrorText();
        ok = false;
    }
    return ok;
}

long long fileSize(const std::string& path) {
    struct stat status {};
    // Folders, devices and missing paths all give -1, so 0 means an empty regular file.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<long long>(status.st_size);
}

bool writeNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    // O_TRUNC lets this overwrite a file the process created earlier; 0666 is still narrowed by
    // the umask.
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        *error = lastErrorText();
        return false;
    }
    bool ok = true;
    for (std::size_t done = 0; done < bytes.size() && ok;) {
        const ssize_t written = ::write(out, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) done += static_cast<std::size_t>(written);
    }
    // fsync means a true result has the bytes on the storage device, not only in the page cache.
    if (ok && ::fsync(out) != 0) ok = false;
    if (!ok) *error = lastErrorText();
    if (::close(out) != 0 && ok) {
        *error = lastErrorText();
        ok = false;
    }
    return ok;
}

std::string lastErrorText() { return std::strerror(errno); }

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return folder != nullptr && *folder != 0 ? folder : "/tmp";
}

}  // namespace platform
