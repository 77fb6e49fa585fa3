// SPDX-License-Identifier: MIT
#pragma once
// The language Windows shows its own texts to this user in: the user's UI
// languages in their order of preference (GetUserPreferredUILanguages), or
// the one UI language (GetUserDefaultUILanguage) where that list is empty.
// Japanese when the first the game has is Japanese; English otherwise.

#include "host/catalogue.h"

namespace torvane {

Language UserUiLanguage();

}  // namespace torvane
