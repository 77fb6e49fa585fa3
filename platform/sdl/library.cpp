// SPDX-License-Identifier: MIT
#include "platform/sdl/library.h"

#include <link.h>

#include <cstring>

namespace torvane {

bool SdlInProcess() {
    // By the loaded objects' names: dlopen's RTLD_NOLOAD would open the
    // file to compare it with them.
    return dl_iterate_phdr(
               [](dl_phdr_info* info, std::size_t, void*) {
                   return info->dlpi_name && std::strstr(info->dlpi_name, "/libSDL2-2.0.so") ? 1 : 0;
               },
               nullptr) != 0;
}

}  // namespace torvane
