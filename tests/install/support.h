// SPDX-License-Identifier: MIT
#pragma once

// Helpers for the install and package tests: reading ELF notes, PNG pixels,
// files and the output of commands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace torvane::install_test {

struct ElfNote {
    std::string section;  // name of the section the note is in
    std::string owner;    // the note's name field, without its terminating NUL
    std::uint32_t type = 0;
    std::string desc;
};

// Every note in every SHT_NOTE section of an ELF file; an error message
// instead when the file cannot be read or is not a well-formed ELF file.
struct ElfNotes {
    std::vector<ElfNote> notes;
    std::string error;
};
ElfNotes read_elf_notes(const std::filesystem::path& file);

// The version record entries in the order the game should carry them, with
// the Comments entry built from `homepage`.
std::vector<std::pair<std::string, std::string>> expected_version_record(const std::string& homepage);

// Splits a version note descriptor into its key=value lines; nullopt when a
// line has no '=' or the text does not end in a newline.
std::optional<std::vector<std::pair<std::string, std::string>>> parse_version_record(const std::string& desc);

// Checks that `program` carries the version record as its one Torvane note,
// entry for entry; returns what is wrong, or an empty string.
std::string version_note_fault(const std::filesystem::path& program, const std::string& homepage);

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // four bytes a pixel, rows top to bottom
    std::uint32_t at(int x, int y) const;
};
std::optional<Rgba> load_png(const std::filesystem::path& file);

std::optional<std::string> read_file(const std::filesystem::path& file);

struct CommandResult {
    int status = -1;     // exit status, or -1 when the command did not exit normally
    std::string output;  // stdout and stderr together
};
// Runs `argv` (no shell involved in the quoting) and collects its output.
CommandResult run(const std::vector<std::string>& argv);

// Key/value pairs of the [Desktop Entry] group of a desktop file.
std::vector<std::pair<std::string, std::string>> desktop_entry(const std::string& text);

// The paragraphs of a Debian control-style file (deb822: "Field: value"
// lines, continuation lines starting with a space, paragraphs apart by blank
// lines), each field's value with its continuation lines joined by '\n' and
// the leading space of each taken off. nullopt when a line is neither a
// field nor a continuation.
using Paragraph = std::vector<std::pair<std::string, std::string>>;
std::optional<std::vector<Paragraph>> deb822_paragraphs(const std::string& text);

}  // namespace torvane::install_test
