/*
 * Looks up an entry of the plug-in's resource table by type and name, and reads one key's value
 * from a text resource that holds one Key=value per line.
 */
#include "adapter/framework/module_resources.h"

const CModuleResource* FindModuleResource(const std::string& type, const std::string& name) {
    for (std::size_t i = 0; i < kModuleResourceCount; ++i)
        if (type == kModuleResources[i].type && name == kModuleResources[i].name)
            return &kModuleResources[i];
    return nullptr;
}

std::string VersionResourceValue(const char* data, std::size_t size, const std::string& key) {
    if (data == nullptr) return {};
    const std::string text(data, size);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // The key must be followed directly by '=', so the key "File" does not match
        // "FileVersion=1", and a line that is only the key is skipped.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == '=')
            return line.substr(key.size() + 1);
        start = end + 1;
    }
    return {};
}
