/*
 * A small XML reader turns the text into an XmlElement tree, and parsePageTables then walks that
 * tree into PageTables. Reader is a cursor over the text: each method moves `at` forward and
 * returns false on failure, keeping only the first error together with its byte offset. parseXml
 * accepts leading comments and declarations, exactly one root element, trailing comments and
 * nothing else. parsePageTables requires a PageTables root and collects plug-ins, layouts with
 * their page tables and pages, and control-name variations. Missing attributes read as "" and
 * unreadable numbers as -1.
 */
#include "host/tessarine/page_tables.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tessarine {

namespace {

// `text` is a reference, so a Reader must not outlive the string it reads.
struct Reader {
    const std::string& text;
    std::size_t at = 0;
    std::string error;

    bool fail(const std::string& why) {
        // Only the first failure is recorded, so callers that return false further up the stack
        // cannot overwrite the real cause. For example, a failure at offset 40 reads "no element
        // at byte 40".
        if (error.empty()) error = why + " at byte " + std::to_string(at);
        return false;
    }
    // The comparison is limited to the characters left, so a prefix that would run past the end
    // does not match.
    bool startsWith(const char* prefix) const {
        return text.compare(at, std::strlen(prefix), prefix) == 0;
    }
    void skipSpace() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
            ++at;
    }
    // Leaves `at` just after the end marker. For example, "<!-- a -->" read from 0 leaves `at` at
    // 10.
    bool skipPast(const char* end) {
        const std::size_t found = text.find(end, at);
        if (found == std::string::npos) return fail(std::string("no closing ") + end);
        at = found + std::strlen(end);
        return true;
    }
    // Comments, declarations and processing instructions.
    bool skipMarkup() {
        // Loops so that any mix of whitespace, comments and "<?...?>" instructions is skipped, and
        // stops at the first other character.
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) return false;
            } else {
                return true;
            }
        }
    }
    // Only the five named entities are resolved; any other name, numeric references included,
    // fails as unknown. For example, "a&amp;b" becomes "a&b".
    bool unescape(const std::string& raw, std::string* out) {
        out->clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                *out += raw[i];
                continue;
            }
            const std::size_t end = raw.find(';', i);
            // An '&' with no later ';' fails, so "&lt" at the end of a value is an error.
            if (end == std::string::npos) return fail("an unfinished entity");
            const std::string name = raw.substr(i + 1, end - i - 1);
            if (name == "lt")
                *out += '<';
            else if (name == "gt")
                *out += '>';
            else if (name == "amp")
                *out += '&';
            else if (name == "apos")
                *out += '\'';
            else if (name == "quot")
                *out += '"';
            else
                return fail("an unknown entity &" + name + ";");
            // Jumps to the ';' so that the loop's increment resumes just after the entity.
            i = end;
        }
        return true;
    }
    // Accepts letters, digits, '_', '-', ':' and '.', with no rule for the first character. A name
    // of length zero is an error.
    bool name(std::string* out) {
        const std::size_t start = at;
        while (at < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_' ||
                text[at] == '-' || text[at] == ':' || text[at] == '.'))
            ++at;
        if (at == start) return fail("a missing name");
        *out = text.substr(start, at - start);
        return true;
    }
    bool element(XmlElement* element, int depth) {
        // The depth cap bounds the recursion of child elements.
        if (depth > 64) return fail("nesting too deep");
        if (!startsWith("<")) return fail("no element");
        ++at;
        if (!name(&element->name)) return false;
        for (;;) {
            skipSpace();
            if (startsWith("/>")) {
                at += 2;
                // A self-closing element keeps empty text and no children.
                return true;
            }
            if (startsWith(">")) {
                ++at;
                break;
            }
            // Whitespace is allowed around '='. Duplicate keys are all kept in order, and
            // attribute() returns the first.
            std::string key, raw, value;
            if (!name(&key)) return false;
            skipSpace();
            if (!startsWith("=")) return fail("an attribute without a value");
            ++at;
            skipSpace();
            if (at >= text.size() || (text[at] != '\'' && text[at] != '"'))
                return fail("an unquoted attribute");
            const char quote = text[at++];
            // The value runs to the next quote of the same kind, so the other kind of quote may
            // appear inside it.
            const std::size_t end = text.find(quote, at);
            if (end == std::string::npos) return fail("an unfinished attribute");
            raw = text.substr(at, end - at);
            at = end + 1;
            if (!unescape(raw, &value)) return false;
            element->attributes.emplace_back(key, value);
        }
        std::string raw;
        // Content is read one character at a time until the end tag, which must repeat this
        // element's name. Comments are skipped and each other '<' starts a child.
        for (;;) {
            if (at >= text.size()) return fail("no end tag for " + element->name);
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (startsWith("</")) {
                at += 2;
                std::string closing;
                if (!name(&closing)) return false;
                if (closing != element->name)
                    return fail("</" + closing + "> closes <" + element->name + ">");
                skipSpace();
                if (!startsWith(">")) return fail("an unfinished end tag");
                ++at;
                break;
            } else if (startsWith("<")) {
                element->children.emplace_back();
                // `this->` is needed because the parameter `element` hides the member function of
                // the same name.
                if (!this->element(&element->children.back(), depth + 1)) return false;
            } else {
                raw += text[at++];
            }
        }
        // Text of an element with children is only layout.
        if (element->children.empty()) return unescape(raw, &element->text);
        return true;
    }
};

// Parses a decimal between 0 and 100000, or returns -1. "", "12a", "-3" and "200000" all give -1,
// while " 12" gives 12 because strtol skips leading space.
int number(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end != 0 || value < 0 || value > 100000 ? -1 : static_cast<int>(value);
}

}  // namespace

// A missing attribute and an empty attribute both read as "".
std::string XmlElement::attribute(const std::string& key) const {
    for (const auto& [name, value] : attributes)
        if (name == key) return value;
    return {};
}

// Searches direct children only, in document order. The pointers stay valid while this element
// lives and its children are not changed.
std::vector<const XmlElement*> XmlElement::all(const std::string& childName) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children)
        if (child.name == childName) found.push_back(&child);
    return found;
}

std::optional<XmlElement> parseXml(const std::string& text, std::string* error) {
    Reader reader{text, 0, {}};
    XmlElement root;
    // The calls run in order and stop at the first failure. fail() returns false, so trailing text
    // takes this branch, and it records its reason only when no earlier error exists.
    if (!reader.skipMarkup() || !reader.element(&root, 0) || !reader.skipMarkup() ||
        (reader.at != text.size() && !reader.fail("text after the document"))) {
        if (error != nullptr) *error = reader.error;
        return std::nullopt;
    }
    return root;
}

std::optional<PageTables> parsePageTables(const std::string& text, std::string* error) {
    auto root = parseXml(text, error);
    // parseXml has already filled `error`.
    if (!root) return std::nullopt;
    auto fail = [&](const std::string& why) -> std::optional<PageTables> {
        if (error != nullptr) *error = why;
        return std::nullopt;
    };
    if (root->name != "PageTables") return fail("the document is not PageTables");
    PageTables tables;
    tables.version = root->attribute("vers");
    // Several PageTableLayouts sections are appended one after another.
    for (const XmlElement* layouts : root->all("PageTableLayouts")) {
        for (const XmlElement* plugin : layouts->all("Plugin")) {
            SurfacePlugin entry{plugin->attribute("manID"),
                                plugin->attribute("prodID"),
                                plugin->attribute("plugID"),
                                {},
                                {}};
            // When a plug-in has more than one Desc or Layout, the last one wins.
            for (const XmlElement* desc : plugin->all("Desc")) entry.description = desc->text;
            for (const XmlElement* layout : plugin->all("Layout")) entry.layout = layout->text;
            tables.plugins.push_back(entry);
        }
        for (const XmlElement* layout : layouts->all("PTLayout")) {
            SurfaceLayout entry{layout->attribute("name"), {}};
            for (const XmlElement* table : layout->all("PageTable")) {
                SurfacePageTable pageTable{
                    table->attribute("type"), number(table->attribute("pgsz")), {}};
                // A missing or unreadable pgsz gives -1 and fails here, and so does 0.
                if (pageTable.pageSize < 1) return fail("a page table without a page size");
                for (const XmlElement* page : table->all("Page")) {
                    // "num" is not validated, so a bad number is kept as -1.
                    SurfacePage entryPage{number(page->attribute("num")), {}};
                    for (const XmlElement* id : page->all("ID")) entryPage.ids.push_back(id->text);
                    // For example, pgsz="4" with five ID children fails.
                    if (static_cast<int>(entryPage.ids.size()) > pageTable.pageSize)
                        return fail("a page of " + pageTable.type + " holds more than its size");
                    pageTable.pages.push_back(entryPage);
                }
                entry.tables.push_back(pageTable);
            }
            tables.layouts.push_back(entry);
        }
    }
    for (const XmlElement* variations : root->all("ControlNamesVariations"))
        for (const XmlElement* control : variations->all("Ctrl")) {
            SurfaceControlNames entry{control->attribute("ID"), {}};
            for (const XmlElement* name : control->all("name"))
                entry.names.push_back(
                    {name->attribute("typ"), number(name->attribute("sz")), name->text});
            tables.controls.push_back(entry);
        }
    return tables;
}

}  // namespace tessarine
