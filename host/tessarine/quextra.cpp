// libQuextra.so: the stand-in for the Tessarine extension library: resource-file registration
// and the native window of a view port (an X11 window id). "QuextraSim" entries let the host
// simulator see what was registered. Main thread only.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> resourceFiles;

}  // namespace

extern "C" {

// A host view port as the simulator hands it out.
struct QuextraViewPort {
    unsigned long window;  // X11 Window id
};

__attribute__((visibility("default"))) std::int32_t QuextraRegisterResourceFile(const char* path) {
    if (path == nullptr || *path == 0) return -1;
    resourceFiles.emplace_back(path);
    return 0;
}

__attribute__((visibility("default"))) void QuextraUnregisterResourceFile(const char* path) {
    if (path == nullptr) return;
    const auto found = std::find(resourceFiles.begin(), resourceFiles.end(), path);
    if (found != resourceFiles.end()) resourceFiles.erase(found);
}

__attribute__((visibility("default"))) unsigned long QuextraGetNativeWindow(
    const QuextraViewPort* port) {
    return port != nullptr ? port->window : 0;
}

__attribute__((visibility("default"))) std::int32_t QuextraSimResourceFileCount() {
    return static_cast<std::int32_t>(resourceFiles.size());
}

// Copies registered path `index` into `text`; false when there is no such entry.
__attribute__((visibility("default"))) bool QuextraSimResourceFile(std::int32_t index, char* text,
                                                                   std::int32_t capacity) {
    if (index < 0 || index >= QuextraSimResourceFileCount() || text == nullptr || capacity < 1)
        return false;
    const std::string& path = resourceFiles[static_cast<std::size_t>(index)];
    const std::size_t length = std::min(path.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(text, path.data(), length);
    text[length] = 0;
    return true;
}
}
