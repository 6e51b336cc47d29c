/*
 * Checks an output name before any work is done and later writes the result so the target changes
 * only in a single final step. `checkOutput` sorts the destination into a `Kind` and, for a file
 * it will replace, records that file's mode, owner and group. The member functions then branch on
 * that `Kind`: `temporaryPath` picks where the bytes go first, and `finish` either renames the
 * temporary file over `path` or copies it out and deletes it. Callers run `checkOutput` first,
 * write to `temporaryPath()` or call `write`, and then `finish` or `keepMode`.
 */
#include "tools/common/output_file.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"

namespace {

// Returns "" when there is no dot, when the last dot is inside a folder name, or when the dot ends
// the path. For example "out/Song.WAV" gives "wav", "a.b/c" gives "" and "take." gives "".
std::string lowerExtensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 == path.size())
        return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string oneOf(const std::vector<std::string>& extensions) {
    std::string text;
    for (std::size_t i = 0; i < extensions.size(); ++i)
        text += (i == 0 ? "" : i + 1 == extensions.size() ? " or " : ", ") + ("." + extensions[i]);
    return text;
}

}  // namespace

bool isOverwriteOption(const std::string& argument) {
    return argument == "--overwrite" || argument == "-y";
}

// `error` is written through without a check, so it must point to a string. Every refusal leaves
// the file system as it was.
std::optional<OutputFile> checkOutput(const std::string& given, const OutputRules& rules,
                                      std::string* error) {
    OutputFile output;
    output.given = given;
    if (given == "-") {
        output.kind = OutputFile::Kind::StandardOutput;
        // Descriptor 1 is standard output, and binary output is refused when it would go to a
        // terminal.
        if (platform::isTerminal(1)) {
            *error = "standard output is a terminal; send it to a file or a pipe";
            return std::nullopt;
        }
        return output;
    }
    // Every later refusal gives "cannot write GIVEN: reason" and returns no output.
    const auto refuse = [&](const std::string& reason) {
        *error = "cannot write " + given + ": " + reason;
        return std::nullopt;
    };
    if (given.empty()) return refuse("an empty name is no file");
    // The extension is lower-cased before the lookup, so `rules.extensions` must hold lower-case
    // entries for any of them to match.
    if (!rules.extensions.empty() && std::find(rules.extensions.begin(), rules.extensions.end(),
                                               lowerExtensionOf(given)) == rules.extensions.end())
        return refuse("the name must end in " + oneOf(rules.extensions));
    output.path = platform::resolvedPath(given);
    // Either test is enough to refuse. An input of "-" is standard input and can never be the file
    // written.
    for (const std::string& input : rules.inputs)
        if (input != "-" &&
            (platform::sameFile(input, given) || platform::resolvedPath(input) == output.path))
            return refuse(input == given ? "it is one of the inputs"
                                         : "it is the same file as the input " + input);
    const platform::FileStatus status = platform::fileStatus(output.path);
    switch (status.type) {
        case platform::FileType::Unreachable:
            return refuse(status.reason);
        case platform::FileType::Folder:
            return refuse("it is a folder; give a file name");
        // A special file is never replaced, so its folder is not checked and the temporary file
        // goes to the temporary folder instead.
        case platform::FileType::Special:
            // Devices and pipes take the bytes as they come; nothing to replace or keep.
            if (!platform::mayWrite(output.path)) return refuse(platform::lastErrorText());
            output.kind = OutputFile::Kind::Special;
            return output;
        case platform::FileType::Regular:
            // 0222 is the write bits for owner, group and others. A file with none of them set is
            // refused even when `mayWrite` would allow it.
            if ((status.mode & 0222) == 0 || !platform::mayWrite(output.path))
                return refuse("it is read-only");
            if (!rules.overwrite)
                return refuse("it already exists; add --overwrite (or -y) to replace it");
            // The recorded mode and owner are applied to the new file in `finish` or `keepMode`.
            output.kind = OutputFile::Kind::ExistingFile;
            output.mode = status.mode;
            output.owner = status.owner;
            output.group = status.group;
            break;
        case platform::FileType::Missing:
            output.kind = OutputFile::Kind::NewFile;
            break;
    }
    // The file is written beside its target and renamed: the folder must take new files.
    const std::string folder = platform::folderOf(output.path);
    const platform::FileStatus folderStatus = platform::fileStatus(folder);
    if (folderStatus.type == platform::FileType::Missing)
        return refuse("the folder " + folder + " does not exist");
    if (folderStatus.type != platform::FileType::Folder) return refuse(folder + " is not a folder");
    if (!platform::mayWrite(folder))
        return refuse("no new files may be made in " + folder + " (" + platform::lastErrorText() +
                      ")");
    return output;
}

// Standard output matches only standard output. Otherwise an equal resolved path or the same file
// on disk counts as the same destination.
bool sameDestination(const OutputFile& first, const OutputFile& second) {
    if (first.kind == OutputFile::Kind::StandardOutput ||
        second.kind == OutputFile::Kind::StandardOutput)
        return first.kind == second.kind;
    return first.path == second.path || platform::sameFile(first.path, second.path);
}

std::string OutputFile::temporaryPath() const {
    // A name beside the target keeps the final rename inside one folder.
    if (!streamed()) return platform::temporaryNameBeside(path);
    // A name the temporary folder can hold, with the target's extension for whoever looks.
    const std::string extension = lowerExtensionOf(given);
    // For standard output, `given` is "-", which has no extension, so the name is
    // "calorvane-output" with no suffix.
    return platform::temporaryNameBeside(platform::temporaryFolder() + "/calorvane-output" +
                                         (extension.empty() ? "" : "." + extension));
}

bool OutputFile::finish(const std::string& temporary, std::string* error) const {
    const std::string where = kind == Kind::StandardOutput ? "standard output" : given;
    std::string reason;
    bool done = false;
    if (streamed()) {
        // An empty destination is passed for standard output. The temporary file is removed
        // whether or not the copy succeeded.
        done = platform::copyInto(temporary, kind == Kind::StandardOutput ? "" : path, &reason);
        platform::removeFile(temporary);
    } else {
        // The old mode and owner are set before the rename, so the replaced file never appears
        // with other permissions.
        if (kind == Kind::ExistingFile) platform::setModeAndOwner(temporary, mode, owner, group);
        done = platform::replaceFile(temporary, path);
        if (!done) {
            reason = platform::lastErrorText();
            // Once the rename succeeds the temporary name no longer exists, so the file is removed
            // only on failure.
            platform::removeFile(temporary);
        }
    }
    if (!done) *error = "cannot write " + where + ": " + reason;
    return done;
}

void OutputFile::keepMode() const {
    // Only a replaced file has a recorded mode to give back. New files keep whatever their writer
    // gave them.
    if (kind == Kind::ExistingFile) platform::setModeAndOwner(path, mode, owner, group);
}

bool OutputFile::write(const std::vector<std::uint8_t>& bytes, std::string* error) const {
    const std::string temporary = temporaryPath();
    std::string reason;
    if (!platform::writeNewFile(temporary, bytes, &reason)) {
        // Removes a partly written temporary file, so a failed write leaves nothing behind.
        platform::removeFile(temporary);
        *error = "cannot write " + given + ": " + reason;
        return false;
    }
    return finish(temporary, error);
}
