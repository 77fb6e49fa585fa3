// SPDX-License-Identifier: MIT
#include "host/catalogue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "host/catalogue_table.h"

namespace torvane {
namespace {

// Read from any thread (the pads' thread may report), set once at the start.
std::atomic<Language> current_language{Language::kEnglish};

const char* Lookup(const catalogue::Translation* table, std::size_t size, const char* english) {
    const catalogue::Translation* end = table + size;
    const catalogue::Translation* found = std::lower_bound(table, end, english,
                                                           [](const catalogue::Translation& entry, const char* key) {
                                                               return std::strcmp(entry.english, key) < 0;
                                                           });
    return found != end && std::strcmp(found->english, english) == 0 ? found->text : english;
}

// The errors the game's lines can name: what opening, reading and writing a
// file, and starting a display, can fail with. The keys are the GNU C
// library's words; a system with other words (Windows' C runtime) gets the
// same Japanese.
struct ErrnoWords {
    int error;
    const char* english;
};
constexpr ErrnoWords kErrnoWords[] = {
    {ENOENT, N_("No such file or directory")},
    {EACCES, N_("Permission denied")},
    {EISDIR, N_("Is a directory")},
    {ENOTDIR, N_("Not a directory")},
    {ENOSPC, N_("No space left on device")},
    {EROFS, N_("Read-only file system")},
    {EEXIST, N_("File exists")},
    {EIO, N_("Input/output error")},
    {ENOMEM, N_("Cannot allocate memory")},
    {EMFILE, N_("Too many open files")},
    {ENAMETOOLONG, N_("File name too long")},
    {EFBIG, N_("File too large")},
    {EINVAL, N_("Invalid argument")},
    {ELOOP, N_("Too many levels of symbolic links")},
    {EPERM, N_("Operation not permitted")},
};

}  // namespace

void SetLanguage(Language language) { current_language.store(language, std::memory_order_relaxed); }

Language CurrentLanguage() { return current_language.load(std::memory_order_relaxed); }

const char* LanguageTag(Language language) { return language == Language::kJapanese ? "ja" : "en"; }

const char* Tr(const char* english) {
    if (CurrentLanguage() == Language::kJapanese)
        return Lookup(catalogue::kJapanese, catalogue::kJapaneseSize, english);
    return english;
}

std::string FillIn(std::string_view text, std::initializer_list<TextArg> args) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto arg = std::find_if(args.begin(), args.end(), [&](const TextArg& a) { return a.name == name; });
        out.append(text.substr(at, open - at));
        if (arg != args.end()) {
            out.append(arg->value);
            at = close + 1;
        } else {
            out += '{';  // not a placeholder of this text: as written
            at = open + 1;
        }
    }
    out.append(text.substr(at));
    return out;
}

std::string Tr(const char* english, std::initializer_list<TextArg> args) { return FillIn(Tr(english), args); }

std::string ErrnoText(int error) {
    if (CurrentLanguage() != Language::kEnglish) {
        for (const ErrnoWords& words : kErrnoWords)
            if (words.error == error) return Tr(words.english);
    }
    return std::strerror(error);
}

std::string LostDisplayLine(const char* name, const std::string& why) {
    if (name && *name) return Tr("lost the display {name} ({why})", {{"name", name}, {"why", why}});
    return Tr("lost the display ({why})", {{"why", why}});
}

std::string LostX11DisplayLine(const char* name, int error) {
    if (error == ENOMEM)
        return name && *name ? Tr("out of memory (lost the display {name})", {{"name", name}})
                             : std::string(Tr("out of memory (lost the display)"));
    const bool gone = error == 0 || error == EPIPE || error == ECONNRESET || error == EAGAIN;
    return LostDisplayLine(name, gone ? Tr("the X server closed the connection") : ErrnoText(error));
}

}  // namespace torvane
