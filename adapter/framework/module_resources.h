// Resources carried by the plug-in library: each one a named ELF section
// ".rsrc.<type>.<name>", which a host reads from the file. The library's own code reaches
// the same bytes through the table the plug-in defines (`kModuleResources`).
#pragma once

#include <cstddef>
#include <string>

struct CModuleResource {
    const char* type;
    const char* name;
    const char* data;
    std::size_t size;
};

// Defined by the plug-in.
extern const CModuleResource kModuleResources[];
extern const std::size_t kModuleResourceCount;

const CModuleResource* FindModuleResource(const std::string& type, const std::string& name);

// The version resource is text, one "Key=value" a line; "FileVersion=230.0.0.0" gives
// "230.0.0.0". Empty when the key or the resource is missing.
std::string VersionResourceValue(const char* data, std::size_t size, const std::string& key);
