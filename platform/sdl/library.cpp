// SPDX-License-Identifier: MIT
#include "platform/sdl/library.h"

#include <dlfcn.h>

namespace torvane {

bool SdlInProcess() {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return false;
    dlclose(library);
    return true;
}

}  // namespace torvane
