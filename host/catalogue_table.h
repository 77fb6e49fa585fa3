// SPDX-License-Identifier: MIT
#pragma once
// The shape of a translation table that tools/po2cpp writes from a gettext
// catalogue (po/<language>.po) at build time: English text and translation,
// sorted by the English text's bytes.

#include <cstddef>

namespace torvane::catalogue {

struct Translation {
    const char* english;
    const char* text;
};

extern const Translation kJapanese[];
extern const std::size_t kJapaneseSize;

}  // namespace torvane::catalogue
