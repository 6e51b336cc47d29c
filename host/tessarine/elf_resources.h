// Reads a resource of a plug-in library from the file, as the host reads resources: the
// section ".rsrc.<type>.<name>" of a 64-bit little-endian ELF file.
#pragma once

#include <optional>
#include <string>

namespace tessarine {

// The resource's bytes; nothing when the file cannot be read or has no such resource.
std::optional<std::string> readResource(const std::string& libraryPath, const std::string& type,
                                        const std::string& name);

}  // namespace tessarine
