#pragma once

#include <string_view>

namespace torvane {

// The version record as it is stored in the program's ".note.torvane.version"
// ELF note: one UTF-8 "key=value" line per entry, each ending in '\n'.
std::string_view version_record_text();

}  // namespace torvane
