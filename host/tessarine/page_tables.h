// The control-surface page tables a plug-in library carries (resource "VXMLPAGETABLE" /
// "IDR_VXMLPAGETABLE"), read as the host reads them: which control sits on which page and
// slot for each surface kind, and the short names a control shows on narrow displays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessarine {

// A small XML tree: elements, attributes, text (entities resolved). Comments, the declaration
// and whitespace between elements are dropped.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;
    std::string attribute(const std::string& key) const;  // "" when missing
    std::vector<const XmlElement*> all(const std::string& childName) const;
};

// Null with the reason in `error` when the text is not well-formed.
std::optional<XmlElement> parseXml(const std::string& text, std::string* error);

struct SurfacePlugin {
    std::string manID, prodID, plugID, description, layout;
};
struct SurfacePage {
    int number = 0;
    std::vector<std::string> ids;  // " " is an empty slot
};
struct SurfacePageTable {
    std::string type;
    int pageSize = 0;
    std::vector<SurfacePage> pages;
};
struct SurfaceLayout {
    std::string name;
    std::vector<SurfacePageTable> tables;
};
struct SurfaceNameVariation {
    std::string type;
    int width = 0;
    std::string text;
};
struct SurfaceControlNames {
    std::string id;
    std::vector<SurfaceNameVariation> names;
};
struct PageTables {
    std::string version;
    std::vector<SurfacePlugin> plugins;
    std::vector<SurfaceLayout> layouts;
    std::vector<SurfaceControlNames> controls;
};

std::optional<PageTables> parsePageTables(const std::string& text, std::string* error);

}  // namespace tessarine
