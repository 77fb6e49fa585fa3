// SPDX-License-Identifier: MIT
#pragma once
// Windows' own headers, for this backend's files. windows.h defines macros,
// RGB among them, that clash with the form's own RGB (ui/form.h): the form's
// header is read first, so its RGB is defined before the macro exists, and
// nothing in this backend calls it afterwards. Nor min and max as macros:
// the standard library's are meant.

#include "ui/form.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
