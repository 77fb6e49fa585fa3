// SPDX-License-Identifier: MIT
#pragma once
// Whether libSDL2 is in the process already: linked, preloaded, or loaded
// by sdl_loader.cpp's first call. Asking loads nothing.

namespace torvane {

bool SdlInProcess();

}  // namespace torvane
