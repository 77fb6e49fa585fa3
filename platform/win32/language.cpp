// SPDX-License-Identifier: MIT
#include "platform/win32/language.h"

#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "host/language.h"
#include "platform/win32/windows_headers.h"

namespace torvane {

Language UserUiLanguage() {
    ULONG count = 0, size = 0;
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
        // "ja-JP\0en-US\0\0": the names one after another, an empty one last.
        std::vector<wchar_t> names(size);
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
            std::vector<std::string> tags;
            for (const wchar_t* name = names.data(); *name; name += std::wcslen(name) + 1) {
                std::string tag;
                for (const wchar_t* c = name; *c; ++c) tag += *c < 0x80 ? static_cast<char>(*c) : '?';
                tags.push_back(tag);
            }
            if (!tags.empty()) return LanguageFromTags(std::vector<std::string_view>(tags.begin(), tags.end()));
        }
    }
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::kJapanese : Language::kEnglish;
}

}  // namespace torvane
