// SPDX-License-Identifier: MIT
// libSDL2 on demand (on_demand.h): the SDL functions the game calls.
// Until the library is there the calls a program makes before it knows
// whether SDL can start answer as SDL does when it cannot: hints are not
// taken, SDL_Init fails and SDL_GetError says why.

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/sdl/on_demand.h"

// The calls that need a started SDL.
#define TORVANE_SDL_AFTER_INIT(X)                                                                                  \
    X(void, SDL_AddEventWatch, (SDL_EventFilter filter, void* userdata), (filter, userdata))                       \
    X(int, SDL_ConvertPixels,                                                                                      \
      (int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format, void* dst,     \
       int dst_pitch),                                                                                             \
      (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch))                                     \
    X(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,                                                            \
      (void* pixels, int width, int height, int depth, int pitch, Uint32 format),                                  \
      (pixels, width, height, depth, pitch, format))                                                               \
    X(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags), (window, index, flags))   \
    X(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),         \
      (renderer, format, access, w, h))                                                                            \
    X(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),                \
      (title, x, y, w, h, flags))                                                                                  \
    X(void, SDL_DelEventWatch, (SDL_EventFilter filter, void* userdata), (filter, userdata))                       \
    X(void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))                                            \
    X(void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))                                                \
    X(Uint8, SDL_EventState, (Uint32 type, int state), (type, state))                                              \
    X(void, SDL_FlushEvents, (Uint32 minType, Uint32 maxType), (minType, maxType))                                 \
    X(void, SDL_FreeSurface, (SDL_Surface * surface), (surface))                                                   \
    X(void, SDL_GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller))                      \
    X(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * gamecontroller), (gamecontroller))       \
    X(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index))                         \
    X(const char*, SDL_GameControllerPath, (SDL_GameController * gamecontroller), (gamecontroller))                \
    X(void, SDL_GameControllerUpdate, (void), ())                                                                  \
    X(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))                         \
    X(const char*, SDL_GetDisplayName, (int displayIndex), (displayIndex))                                         \
    X(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))                   \
    X(int, SDL_GetNumVideoDisplays, (void), ())                                                                    \
    X(const char*, SDL_GetPixelFormatName, (Uint32 format), (format))                                              \
    X(int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h))                 \
    X(Uint32, SDL_GetTicks, (void), ())                                                                            \
    X(int, SDL_GetWindowBordersSize, (SDL_Window * window, int* top, int* left, int* bottom, int* right),          \
      (window, top, left, bottom, right))                                                                          \
    X(void*, SDL_GetWindowData, (SDL_Window * window, const char* name), (window, name))                           \
    X(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window))                                             \
    X(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))                                                 \
    X(Uint32, SDL_GetWindowID, (SDL_Window * window), (window))                                                    \
    X(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))                          \
    X(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))                              \
    X(void, SDL_GetWindowSizeInPixels, (SDL_Window * window, int* w, int* h), (window, w, h))                      \
    X(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window))                                         \
    X(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo * info), (window, info))                  \
    X(void, SDL_HideWindow, (SDL_Window * window), (window))                                                       \
    X(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick))                               \
    X(int, SDL_LockSurface, (SDL_Surface * surface), (surface))                                                    \
    X(int, SDL_PeepEvents,                                                                                         \
      (SDL_Event * events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType),                 \
      (events, numevents, action, minType, maxType))                                                               \
    X(int, SDL_PollEvent, (SDL_Event * event), (event))                                                            \
    X(void, SDL_PumpEvents, (void), ())                                                                            \
    X(void, SDL_RaiseWindow, (SDL_Window * window), (window))                                                      \
    X(int, SDL_RenderCopy,                                                                                         \
      (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect),          \
      (renderer, texture, srcrect, dstrect))                                                                       \
    X(void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))                                              \
    X(void*, SDL_SetWindowData, (SDL_Window * window, const char* name, void* userdata), (window, name, userdata)) \
    X(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))                          \
    X(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface * icon), (window, icon))                          \
    X(int, SDL_SetWindowInputFocus, (SDL_Window * window), (window))                                               \
    X(void, SDL_SetWindowMinimumSize, (SDL_Window * window, int min_w, int min_h), (window, min_w, min_h))         \
    X(int, SDL_SetWindowModalFor, (SDL_Window * modal_window, SDL_Window * parent_window),                         \
      (modal_window, parent_window))                                                                               \
    X(void, SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title))                         \
    X(void, SDL_ShowWindow, (SDL_Window * window), (window))                                                       \
    X(void, SDL_StopTextInput, (void), ())                                                                         \
    X(SDL_threadID, SDL_ThreadID, (void), ())                                                                      \
    X(void, SDL_UnlockSurface, (SDL_Surface * surface), (surface))                                                 \
    X(int, SDL_UpdateTexture, (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),        \
      (texture, rect, pixels, pitch))                                                                              \
    X(int, SDL_UpdateWindowSurfaceRects, (SDL_Window * window, const SDL_Rect* rects, int numrects),               \
      (window, rects, numrects))                                                                                   \
    X(int, SDL_WaitEvent, (SDL_Event * event), (event))                                                            \
    X(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))                               \
    X(int, SDL_strcasecmp, (const char* str1, const char* str2), (str1, str2))

// The calls that come first, or when SDL could not be loaded.
#define TORVANE_SDL_FIRST(X)                               \
    X(const char*, SDL_GetCurrentVideoDriver, (void), ())  \
    X(const char*, SDL_GetError, (void), ())               \
    X(int, SDL_Init, (Uint32 flags), (flags))              \
    X(int, SDL_InitSubSystem, (Uint32 flags), (flags))     \
    X(void, SDL_Quit, (void), ())                          \
    X(void, SDL_QuitSubSystem, (Uint32 flags), (flags))    \
    X(SDL_bool, SDL_ResetHint, (const char* name), (name)) \
    X(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))

#define TORVANE_SDL_ALL(X) TORVANE_SDL_AFTER_INIT(X) TORVANE_SDL_FIRST(X)
TORVANE_ON_DEMAND("libSDL2-2.0.so.0", TORVANE_SDL_ALL)

extern "C" {

TORVANE_SDL_AFTER_INIT(TORVANE_ON_DEMAND_FORWARD)

int SDLCALL SDL_Init(Uint32 flags) { return library.Load() ? functions.SDL_Init(flags) : -1; }
int SDLCALL SDL_InitSubSystem(Uint32 flags) { return library.Load() ? functions.SDL_InitSubSystem(flags) : -1; }
SDL_bool SDLCALL SDL_SetHint(const char* name, const char* value) {
    return library.Load() ? functions.SDL_SetHint(name, value) : SDL_FALSE;
}
SDL_bool SDLCALL SDL_ResetHint(const char* name) { return library.Load() ? functions.SDL_ResetHint(name) : SDL_FALSE; }
const char* SDLCALL SDL_GetCurrentVideoDriver(void) {
    return library.Load() ? functions.SDL_GetCurrentVideoDriver() : nullptr;
}
// These never load the library: with no SDL there is nothing to say or end.
const char* SDLCALL SDL_GetError(void) { return library.loaded() ? functions.SDL_GetError() : library.why(); }
void SDLCALL SDL_Quit(void) {
    if (library.loaded()) functions.SDL_Quit();
}
void SDLCALL SDL_QuitSubSystem(Uint32 flags) {
    if (library.loaded()) functions.SDL_QuitSubSystem(flags);
}

}  // extern "C"
