// SPDX-License-Identifier: MIT
#pragma once
// How large the window opens when the player gives no --scale: as large as
// the desktop's own scale makes everything else, so that on a high-DPI
// screen the game is not a postage stamp, and a plain 96 dpi desktop keeps
// the 476 x 261 window.

#include <SDL.h>

#include <string>

#include "host/geometry.h"

namespace torvane {

// The desktop's scale (DesktopScaleFrom) from this X display's resources (Xlib's XGetDefault, which reads
// what xrdb merged) and the environment. 1 when the display cannot be read.
int X11DesktopScale();

// The window's default scale on the current video driver, for a frame of
// frame_w x frame_h. On X11 the desktop's scale, lowered until the window
// fits the first display's usable area; on Wayland 1, since there the
// compositor's output scale makes each window pixel a block by itself.
int DefaultScale(int frame_w, int frame_h);

// The window's scale for the player's --scale N on the current video
// driver. On X11 N, lowered until the window fits the first display's
// usable area, with one line on standard error when it was
// (ScaleLoweredLine); on Wayland N, since there the compositor sizes the
// window and the frame is drawn as large as it fits.
int AskedScale(int asked, int frame_w, int frame_h);

}  // namespace torvane
