// SPDX-License-Identifier: MIT
#include "tests/install/support.h"

#include <elf.h>

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace torvane::install_test {

namespace {

// Gives the install tests their readers for files, ELF notes, pictures and Debian-style text, and
// a way to run commands. Most readers load a whole file through read_file and then work on the
// string in memory. The version check is the longest path: the ELF header selects 32-bit or 64-bit
// structures, the note sections are walked, and the one note of the game is split into entries and
// compared in order with the expected record. Failures come back as values, either an empty
// optional or a text saying what is wrong, so the calling test decides how to report them. The
// functions share no state.
template <class T>
bool read_at(const std::string& data, std::uint64_t offset, T& out) {
    // The first test has to come first: it keeps the unsigned subtraction from wrapping. With 100
    // bytes of data and offset 90, 10 bytes remain, so a 16-byte structure is refused.
    if (offset > data.size() || data.size() - offset < sizeof(T)) return false;
    // Copying avoids reading a structure through a pointer that may not be aligned for it.
    std::memcpy(&out, data.data() + offset, sizeof(T));
    return true;
}

// Rounds up to a multiple of 4: 5 becomes 8, while 0 and 8 stay as they are. The 64-bit argument
// keeps a 32-bit size close to its maximum from wrapping when 3 is added.
std::uint64_t align4(std::uint64_t n) { return (n + 3) / 4 * 4; }

// The three types must belong to the same ELF class. Any damage found on the way returns an empty
// list with an error, dropping the notes read so far, so a caller does not work with half a
// result.
template <class Ehdr, class Shdr, class Nhdr>
ElfNotes notes_of(const std::string& data) {
    ElfNotes result;
    Ehdr eh{};
    if (!read_at(data, 0, eh)) return {{}, "truncated ELF header"};
    // The table is read in steps of sizeof(Shdr), so a different entry size would put every header
    // after the first at the wrong place.
    if (eh.e_shentsize != sizeof(Shdr)) return {{}, "unexpected section header size"};
    std::vector<Shdr> sections(eh.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (!read_at(data, eh.e_shoff + i * sizeof(Shdr), sections[i])) return {{}, "truncated section headers"};
    }
    // Also catches a file with no sections, because index 0 is already out of range then.
    if (eh.e_shstrndx >= sections.size()) return {{}, "no section name table"};
    const Shdr& names = sections[eh.e_shstrndx];
    auto section_name = [&](std::uint32_t at) -> std::string {
        if (at >= names.sh_size || names.sh_offset + names.sh_size > data.size()) return {};
        const char* p = data.data() + names.sh_offset + at;
        // strnlen stops at the end of the name table, so a last name without a terminating zero is
        // cut there.
        return std::string(p, strnlen(p, names.sh_size - at));
    };
    for (const Shdr& sh : sections) {
        if (sh.sh_type != SHT_NOTE) continue;
        // The same order as in read_at: the offset is tested before it is subtracted.
        if (sh.sh_offset > data.size() || data.size() - sh.sh_offset < sh.sh_size) {
            return {{}, "note section runs past the end of the file"};
        }
        const std::string name = section_name(sh.sh_name);
        std::uint64_t at = sh.sh_offset;
        const std::uint64_t end = sh.sh_offset + sh.sh_size;
        // A section may hold several notes one after another. Each is a 12-byte header, the owner
        // name padded to 4 bytes and the description padded likewise. For a note at 0 with name
        // size 8 and description size 10, the name is at 12, the description at 20 and the next
        // note at 32.
        while (at < end) {
            Nhdr nh{};
            if (end - at < sizeof(Nhdr) || !read_at(data, at, nh)) return {{}, "truncated note in " + name};
            const std::uint64_t name_at = at + sizeof(Nhdr);
            const std::uint64_t desc_at = name_at + align4(nh.n_namesz);
            const std::uint64_t next = desc_at + align4(nh.n_descsz);
            // Tested before the name and description are copied, since both lie below next.
            if (next > end) return {{}, "note runs past the end of " + name};
            ElfNote note;
            note.section = name;
            note.owner.assign(data, name_at, nh.n_namesz);
            // The stored name size counts the terminating zero. Removing it lets the owner be
            // compared with an ordinary string.
            if (!note.owner.empty() && note.owner.back() == '\0') note.owner.pop_back();
            note.type = nh.n_type;
            // Takes the stated size, not the padded one, so padding bytes do not end up in the
            // description.
            note.desc.assign(data, desc_at, nh.n_descsz);
            result.notes.push_back(std::move(note));
            at = next;
        }
    }
    return result;
}

}  // namespace

ElfNotes read_elf_notes(const std::filesystem::path& file) {
    const auto data = read_file(file);
    if (!data) return {{}, "cannot read " + file.string()};
    // The size test comes first so that the magic bytes here and the class and data bytes below
    // can be read.
    if (data->size() < EI_NIDENT || std::memcmp(data->data(), ELFMAG, SELFMAG) != 0) {
        return {{}, file.string() + " is not an ELF file"};
    }
    // The headers are copied into structures without swapping bytes, so the byte order has to be
    // fixed.
    if ((*data)[EI_DATA] != ELFDATA2LSB) return {{}, "only little-endian ELF files are read"};
    switch ((*data)[EI_CLASS]) {
    case ELFCLASS64: return notes_of<Elf64_Ehdr, Elf64_Shdr, Elf64_Nhdr>(*data);
    case ELFCLASS32: return notes_of<Elf32_Ehdr, Elf32_Shdr, Elf32_Nhdr>(*data);
    default: return {{}, "unknown ELF class"};
    }
}

std::vector<std::pair<std::string, std::string>> expected_version_record(const std::string& homepage) {
    // "向かってくる牛を倒してください。  「ｚ」で正拳突き", byte for byte.
    const std::string instruction =
        "\xE5\x90\x91\xE3\x81\x8B\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x8F\xE3\x82\x8B\xE7\x89\x9B"
        "\xE3\x82\x92\xE5\x80\x92\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95"
        "\xE3\x81\x84\xE3\x80\x82\x20\x20\xE3\x80\x8C\xEF\xBD\x9A\xE3\x80\x8D\xE3\x81\xA7\xE6"
        "\xAD\xA3\xE6\x8B\xB3\xE7\xAA\x81\xE3\x81\x8D";
    // The order is part of the expectation, because version_note_fault compares entries by
    // position. Comments is the homepage, 14 spaces and the instruction joined together, so a
    // change of homepage changes this entry too.
    return {
        {"FileVersion", "1.00"},
        {"ProductVersion", "1.00"},
        {"ProductName", "TORVANE"},
        {"InternalName", "TORVANE"},
        {"OriginalFilename", "TORVANE.exe"},
        {"Comments", homepage + std::string(14, ' ') + instruction},
        {"FileVersionNumber", "1.0.0.0"},
        {"ProductVersionNumber", "1.0.0.0"},
        {"Language", "0411"},
        {"CodePage", "04B0"},
        {"FileOS", "0x00000004"},
        {"FileType", "0x00000001"},
        {"FileSubtype", "0x00000000"},
        {"FileFlags", "0x00000000"},
        {"FileDate", "0x0000000000000000"},
    };
}

std::optional<std::vector<std::pair<std::string, std::string>>> parse_version_record(const std::string& desc) {
    // Requiring a final newline means that the search for the end of a line in the loop succeeds
    // each time.
    if (desc.empty() || desc.back() != '\n') return std::nullopt;
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t at = 0;
    while (at < desc.size()) {
        const std::size_t eol = desc.find('\n', at);
        const std::string line = desc.substr(at, eol - at);
        const std::size_t eq = line.find('=');
        // Refuses a line without "=" and one with an empty key. An empty line falls under the
        // first case.
        if (eq == std::string::npos || eq == 0) return std::nullopt;
        // Splits at the first "=", so a value may contain more of them: "a=b=c" gives "a" and
        // "b=c".
        entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        at = eol + 1;
    }
    return entries;
}

// Returns an empty string when the record is right. The checks go from the file to the note to its
// entries, and each earlier one returns at once because the later ones depend on it.
std::string version_note_fault(const std::filesystem::path& program, const std::string& homepage) {
    const ElfNotes elf = read_elf_notes(program);
    if (!elf.error.empty()) return elf.error;
    std::vector<const ElfNote*> ours;
    for (const ElfNote& note : elf.notes) {
        if (note.owner == "Torvane") ours.push_back(&note);
    }
    // A second note with the same owner would leave it open which one counts, so exactly one is
    // accepted.
    if (ours.size() != 1) return std::to_string(ours.size()) + " Torvane notes in " + program.string();
    const ElfNote& note = *ours.front();
    if (note.section != ".note.torvane.version") return "the Torvane note is in section " + note.section;
    if (note.type != 1) return "the Torvane note has type " + std::to_string(note.type);
    const auto entries = parse_version_record(note.desc);
    if (!entries) return "the Torvane note is not key=value lines: " + note.desc;
    const auto expected = expected_version_record(homepage);
    std::string fault;
    // Runs to the end of the longer list, so a missing or surplus entry is reported against
    // "(none)". The differences are collected, and one run shows them all.
    for (std::size_t i = 0; i < std::max(entries->size(), expected.size()); ++i) {
        const std::string got = i < entries->size() ? (*entries)[i].first + "=" + (*entries)[i].second : "(none)";
        const std::string want = i < expected.size() ? expected[i].first + "=" + expected[i].second : "(none)";
        if (got != want) fault += "entry " + std::to_string(i) + ": got [" + got + "], want [" + want + "]\n";
    }
    return fault;
}

std::uint32_t Rgba::at(int x, int y) const {
    // Rows follow each other without gaps, 4 bytes a pixel. The coordinates are not checked, so
    // the caller must keep them inside the picture. The cast makes the multiplication happen in
    // size_t.
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    // Red ends up in the highest byte and alpha in the lowest: 12, 34, 56 and FF in hex give
    // 123456FF. Comparing two results thus compares alpha too.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::optional<Rgba> load_png(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for 4 channels whatever the file holds. A picture without alpha gets
    // full opacity, so the size computed below fits in either case.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) return std::nullopt;
    Rgba image;
    image.width = w;
    image.height = h;
    // The pixels are copied out because the buffer belongs to stb_image and is freed on the next
    // line.
    image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return image;
}

std::optional<std::string> read_file(const std::filesystem::path& file) {
    // Binary mode keeps the bytes unchanged, as the byte-for-byte comparisons and the ELF offsets
    // need.
    std::ifstream in(file, std::ios::binary);
    // Only a failed open gives an empty optional. An empty file gives an empty string.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CommandResult run(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) {
        // Each argument is put in single quotes, in which the shell expands nothing. A quote
        // inside closes the string, adds an escaped quote and opens it again, so it's becomes
        // 'it'\''s'.
        line += '\'';
        for (char c : arg) {
            if (c == '\'')
                line += "'\\''";
            else
                line += c;
        }
        line += "' ";
    }
    // The error stream joins the output, so a failing test can show the tool's own message.
    line += "2>&1";
    CommandResult result;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    // Called after the output has been read to its end. Closing earlier could cut off a command
    // that is still writing.
    const int status = pclose(pipe);
    // The status is taken over only after a normal exit. In other cases the result keeps its
    // initial value.
    if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::vector<std::pair<std::string, std::string>> desktop_entry(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream in(text);
    std::string line;
    bool in_entry = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Each group heading switches reading on or off, so keys in other groups, such as
            // those of an action, are not mixed in with the main ones.
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!in_entry || eq == std::string::npos) continue;
        // Keys keep their language suffix: "Comment[ja]=x" is stored under "Comment[ja]", apart
        // from "Comment".
        entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return entries;
}

std::optional<std::vector<Paragraph>> deb822_paragraphs(const std::string& text) {
    std::vector<Paragraph> paragraphs;
    std::istringstream in(text);
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t") == std::string::npos) {
            // A blank line only marks the paragraph as ended. The next one is created when a field
            // appears, so several blank lines in a row do not produce empty paragraphs.
            open = false;
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            // A continuation line needs a field above it in the same paragraph. The test of open
            // comes first, as back() must not be called on an empty list.
            if (!open || paragraphs.back().empty()) return std::nullopt;
            // Removes just the one leading blank that marks the continuation, so deeper indents
            // survive. "License: MIT" followed by " Permission" becomes "MIT\nPermission".
            paragraphs.back().back().second += "\n" + line.substr(1);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return std::nullopt;
        if (!open) paragraphs.emplace_back();
        open = true;
        std::string value = line.substr(colon + 1);
        // Strips leading spaces. If the value is nothing but spaces, the search returns npos and
        // the erase clears it, so a field whose text starts on the next line has an empty first
        // line.
        value.erase(0, value.find_first_not_of(' '));
        paragraphs.back().emplace_back(line.substr(0, colon), value);
    }
    return paragraphs;
}

}  // namespace torvane::install_test
