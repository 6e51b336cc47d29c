/*
 * Loads the whole library file into memory and accepts it only if it is a 64-bit ELF image with
 * the standard section header size. It then walks the section headers and looks each name up in
 * the section-name string table until one equals ".rsrc.<type>.<name>". The bytes of that section
 * are returned with any trailing zero bytes removed.
 */
#include "host/tessarine/elf_resources.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace tessarine {

std::optional<std::string> readResource(const std::string& libraryPath, const std::string& type,
                                        const std::string& name) {
    std::ifstream file(libraryPath, std::ios::binary);
    if (!file) return std::nullopt;
    const std::string image((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    Elf64_Ehdr header;
    if (image.size() < sizeof header) return std::nullopt;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return std::nullopt;
    // sectionAt copies header number index from the header table at e_shoff. It returns false when
    // that header, or the byte span it describes, reaches past the image; the checks subtract from
    // the size instead of adding, so large offsets cannot wrap around.
    auto sectionAt = [&](std::size_t index, Elf64_Shdr* section) {
        const std::size_t offset = header.e_shoff + index * sizeof(Elf64_Shdr);
        if (offset > image.size() || image.size() - offset < sizeof(Elf64_Shdr)) return false;
        std::memcpy(section, image.data() + offset, sizeof(Elf64_Shdr));
        return section->sh_offset <= image.size() &&
               image.size() - section->sh_offset >= section->sh_size;
    };
    Elf64_Shdr names;
    if (header.e_shstrndx >= header.e_shnum || !sectionAt(header.e_shstrndx, &names))
        return std::nullopt;
    const std::string wanted = ".rsrc." + type + "." + name;
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr section;
        if (!sectionAt(index, &section) || section.sh_name >= names.sh_size) continue;
        const char* sectionName = image.data() + names.sh_offset + section.sh_name;
        const std::size_t room = names.sh_size - section.sh_name;
        // strnlen keeps the name inside the string table, so a name without a terminator at the
        // table's end is not read past.
        if (strnlen(sectionName, room) != wanted.size() || wanted != sectionName) continue;
        // A NOBITS section takes up no bytes in the file, so the lookup ends with nothing.
        if (section.sh_type == SHT_NOBITS) return std::nullopt;
        std::string data = image.substr(section.sh_offset, section.sh_size);
        // The compiler keeps the terminating zero of a text resource.
        while (!data.empty() && data.back() == 0) data.pop_back();
        return data;
    }
    return std::nullopt;
}

}  // namespace tessarine
