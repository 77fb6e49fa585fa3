// SPDX-License-Identifier: MIT
#include "platform/x11/window.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "host/clock.h"

namespace torvane {
namespace {

// Set by the handler below while a shared-memory image is being attached:
// a server that cannot read the game's memory (another machine's, or one
// that refuses) says so with an error.
bool attach_failed = false;
// Xlib goes on with the program when an error handler returns, whatever the value. EnsureImage
// puts this one in place just for the attach and the XSync after it, then reads the flag.
int NoteAttachFailure(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// Events a window of the game hears.
constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | ExposureMask |
                            StructureNotifyMask | FocusChangeMask | PropertyChangeMask;

// Items of 8 bits, so the length counts bytes; no closing zero is sent, and an empty text leaves
// an empty property.
void SetUtf8(Display* d, Window w, Atom property, Atom utf8, const std::string& text) {
    XChangeProperty(d, w, property, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
}

// Xlib takes 32-bit items as an array of long, even where a long is 64 bits. Atom is an unsigned
// long, so the vector goes as it is.
void SetAtoms(Display* d, Window w, Atom property, const std::vector<Atom>& atoms) {
    XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

}  // namespace

// Makes nothing on the server yet: Open does. The display must outlive this object, whose
// destructor still talks through it.
X11Window::X11Window(X11Display& display) : display_(display) {}

// Listening ends first, so no event is handed to an object half taken down. The image goes while
// window_ still names a window, since FreeImage may wait for a completion that carries its id.
// Without a window there is nothing to undo.
X11Window::~X11Window() {
    if (!window_) return;
    Display* d = display_.display();
    display_.StopListening(window_);
    FreeImage();
    if (gc_) XFreeGC(d, gc_);
    XDestroyWindow(d, window_);
    // The requests above only sit in Xlib's buffer; the flush makes the window vanish now, not at
    // some later request.
    XFlush(d);
}

// Creates the window unmapped and describes it to the window manager; Show puts it on the screen.
// The hints and properties are set before that because a window manager reads them when the window
// is mapped. The width and height must be above zero, as X refuses an empty window.
bool X11Window::Open(const X11WindowOptions& options, std::string& why) {
    Display* d = display_.display();
    const X11Atoms& atoms = display_.atoms();
    width_ = options.width;
    height_ = options.height;
    banded_ = options.banded;
    XSetWindowAttributes set{};
    // No background: the server leaves what was there until the game
    // paints it, rather than flashing black first.
    set.background_pixmap = None;
    set.border_pixel = 0;
    set.event_mask = kEventMask;
    window_ = XCreateWindow(d, display_.root(), options.x.value_or(0), options.y.value_or(0),
                            static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0, display_.depth(),
                            InputOutput, display_.visual(), CWBackPixmap | CWBorderPixel | CWEventMask, &set);
    if (!window_) {
        why = "the X server made no window";
        return false;
    }
    // The listener holds `this`, so the object must stay at its address until the destructor stops
    // the listening.
    display_.Listen(window_, [this](const XEvent& event) { Handle(event); });
    gc_ = XCreateGC(d, window_, 0, nullptr);

    SetTitle(options.title);
    // XClassHint's fields are not const, but XSetClassHint only reads them.
    XClassHint class_hint{const_cast<char*>("torvane"), const_cast<char*>("torvane")};
    XSetClassHint(d, window_, &class_hint);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(d, window_, &hints);
    XSizeHints size{};
    size.flags = PMinSize | PSize;
    size.width = width_;
    size.height = height_;
    // A minimum of 0 means none was given: the opening size is then the smallest the player can
    // make it.
    size.min_width = options.min_width ? options.min_width : width_;
    size.min_height = options.min_height ? options.min_height : height_;
    // Equal minimum and maximum tell the window manager that the size cannot change; any minimum
    // from the options is overridden.
    if (options.fixed) {
        size.flags |= PMaxSize;
        size.max_width = size.min_width = width_;
        size.max_height = size.min_height = height_;
    }
    // It takes both coordinates. With one alone the position is not claimed in the hints, and the
    // window manager is free to place the window.
    if (options.x && options.y) {
        // The player's own place for it, which a window manager keeps to.
        size.flags |= USPosition | PPosition;
        size.x = *options.x;
        size.y = *options.y;
    }
    XSetWMNormalHints(d, window_, &size);
    // The close button asks; the window manager's pings are answered.
    Atom protocols[] = {atoms.wm_delete_window, atoms.net_wm_ping};
    // With WM_DELETE_WINDOW listed, the close button sends a ClientMessage, which Handle passes to
    // on_close, where otherwise the window manager may cut the connection. Pings never get as far
    // as Handle: X11Display::Dispatch answers them.
    XSetWMProtocols(d, window_, protocols, 2);
    // A long and not a pid_t, because Xlib reads a whole long for each 32-bit item.
    const long pid = getpid();
    XChangeProperty(d, window_, atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // Zeroed, with one byte kept back from gethostname, so a name cut short still ends in a zero
    // for strlen. The process id above means something only together with the machine it belongs
    // to.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(d, window_, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
    // The type follows `fixed`, not `parent`: a window of fixed size is a dialog even when it has
    // no owner.
    SetAtoms(d, window_, atoms.net_wm_window_type,
             {options.fixed ? atoms.net_wm_window_type_dialog : atoms.net_wm_window_type_normal});
    // Before the window is mapped its state is written straight into the property; afterwards the
    // window manager owns it and has to be asked by message, as SetFullscreen does.
    std::vector<Atom> state;
    if (options.parent) {
        XSetTransientForHint(d, window_, options.parent);
        state.push_back(atoms.net_wm_state_modal);
    }
    // fullscreen_ is not touched here. Writing the property brings a PropertyNotify, and Handle
    // sets the flag from that.
    if (options.fullscreen && display_.WindowManagerDoesFullscreen()) state.push_back(atoms.net_wm_state_fullscreen);
    if (!state.empty()) SetAtoms(d, window_, atoms.net_wm_state, state);
    // No picture has been shown yet: a size of 0 x 0 matches no real picture, so the first Present
    // goes to PresentWhole.
    frame_w_ = frame_h_ = 0;
    return true;
}

// Sets the older WM_NAME pair as well as the _NET_WM pair, for window managers that read only one
// of them. The window must be open.
void X11Window::SetTitle(const std::string& title) {
    Display* d = display_.display();
    const X11Atoms& atoms = display_.atoms();
    for (const Atom property :
         {static_cast<Atom>(XA_WM_NAME), atoms.net_wm_name, static_cast<Atom>(XA_WM_ICON_NAME), atoms.net_wm_icon_name})
        SetUtf8(d, window_, property, atoms.utf8_string, title);
    XFlush(d);
}

// The property is the width, the height, then the pixels row by row without gaps, each widened to
// a long as Xlib wants: a 48 x 48 icon makes 2 + 2304 = 2306 items.
void X11Window::SetIcon(const std::uint32_t* pixels, int width, int height) {
    std::vector<long> icon;
    icon.reserve(2 + static_cast<std::size_t>(width) * height);
    icon.push_back(width);
    icon.push_back(height);
    icon.insert(icon.end(), pixels, pixels + static_cast<std::size_t>(width) * height);
    XChangeProperty(display_.display(), window_, display_.atoms().net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

// Waits up to a second for the mapping, because giving the keyboard to a window not yet on the
// screen is an X error. If the time runs out mapped_ stays as it was, and Handle sets it when the
// MapNotify comes.
void X11Window::Show() {
    Display* d = display_.display();
    XMapRaised(d, window_);
    XFlush(d);
    // Until the server says it is mapped; meanwhile other events wait in
    // Xlib's queue for the game's loop.
    const auto is_map = [](Display*, XEvent* event, XPointer window) {
        // The window's id itself travels in the pointer argument. Xlib calls this with the display
        // locked, so it must not call Xlib.
        return event->type == MapNotify && event->xmap.window == reinterpret_cast<Window>(window) ? True : False;
    };
    // One deadline for the whole loop: a stream of other events wakes the poll but cannot draw out
    // the wait.
    const SchedTime until = SteadyNow() + std::chrono::seconds(1);
    for (XEvent event;;) {
        // Checked before each poll, since an event Xlib has already read no longer makes the
        // connection readable. The match is taken off the queue and Handle never sees it, so
        // mapped_ is set here.
        if (XCheckIfEvent(d, &event, is_map, reinterpret_cast<XPointer>(window_))) {
            mapped_ = true;
            return;
        }
        // Cut to whole milliseconds: with 0.7 ms to go this is 0, and the wait ends.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyNow()).count();
        if (left <= 0) return;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}

void X11Window::TakeFocus() {
    Display* d = display_.display();
    XRaiseWindow(d, window_);
    // A window manager gives the keyboard when asked through it; without
    // one the game gives it itself.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = display_.atoms().net_active_window;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // an application's own request
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, display_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Only a window on the screen can take the focus; the server answers a request for any other
    // with an error.
    if (mapped_) XSetInputFocus(d, window_, RevertToParent, CurrentTime);
    XFlush(d);
}

// The size is that of the window's inside, the position that of its frame's corner, which is what
// a window manager places when Open asks for x and y. With the inside at 105, 130 and a frame of 5
// left and 30 top, the place is 100, 100. Without the frame property it is the inside's own
// corner.
WindowPlace X11Window::Place() const {
    Display* d = display_.display();
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, window_, display_.root(), 0, 0, &x, &y, &child);
    // The window manager's frame: left, right, top, bottom.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window_, display_.atoms().net_frame_extents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4) {
        const long* extents = reinterpret_cast<const long*>(data);
        x -= static_cast<int>(extents[0]);
        y -= static_cast<int>(extents[2]);
    }
    if (data) XFree(data);
    return WindowPlace{width_, height_, x, y};
}

// True means the window is in that state already or the window manager has been asked, not that
// the screen has changed. The new size arrives later, as a ConfigureNotify. False means no window
// manager is there to do it, and nothing was sent.
bool X11Window::SetFullscreen(bool on) {
    if (on == fullscreen_) return true;
    if (!display_.WindowManagerDoesFullscreen()) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = display_.atoms().net_wm_state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    event.xclient.data.l[1] = static_cast<long>(display_.atoms().net_wm_state_fullscreen);
    event.xclient.data.l[3] = 1;  // an application's own request
    XSendEvent(display_.display(), display_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display_.display());
    // Taken as done; the window manager's _NET_WM_STATE tells otherwise.
    fullscreen_ = on;
    return true;
}

// Called by X11Display for this window's events, keys and clicks aside. The completion's number is
// known only at run time, so it cannot be a case of the switch; it is -1, which matches no event,
// until StartSharedMemory has found the extension.
void X11Window::Handle(const XEvent& event) {
    const X11Atoms& atoms = display_.atoms();
    if (event.type == display_.shm_completion()) {
        in_use_ = false;
        return;
    }
    switch (event.type) {
    case ConfigureNotify:
        // A move sends this event too, and needs no repaint. Only the sizes change here: the image
        // keeps its old size until the next present, which compares the two.
        if (event.xconfigure.width != width_ || event.xconfigure.height != height_) {
            width_ = event.xconfigure.width;
            height_ = event.xconfigure.height;
            whole_ = true;
            if (on_change) on_change();
        }
        break;
    case Expose:
        // Uncovered: shown whole again once the last of the batch comes.
        if (event.xexpose.count == 0) {
            // The count says how many more are to follow: three uncovered areas come as 2, 1, 0
            // and cause one repaint. whole_ is set before the call, so a Present made from
            // on_change redraws everything.
            whole_ = true;
            if (on_change) on_change();
        }
        break;
    case MapNotify: mapped_ = true; break;
    case UnmapNotify: mapped_ = false; break;
    case FocusOut:
        // Not a grab's passing focus (a window manager's key chord), nor
        // the pointer's.
        if ((event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) &&
            event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer && on_deactivated)
            on_deactivated();
        break;
    case ClientMessage:
        if (event.xclient.message_type == atoms.wm_protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms.wm_delete_window && on_close)
            on_close();
        break;
    case PropertyNotify:
        // The window manager's word replaces what SetFullscreen assumed, and catches changes the
        // player makes through the window manager. If the property has been removed the type does
        // not match, and the window counts as not fullscreen.
        if (event.xproperty.atom == atoms.net_wm_state) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            bool full = false;
            if (XGetWindowProperty(display_.display(), window_, atoms.net_wm_state, 0, 64, False, XA_ATOM, &type,
                                   &format, &count, &after, &data) == Success &&
                type == XA_ATOM && format == 32) {
                const Atom* state = reinterpret_cast<const Atom*>(data);
                full = std::find(state, state + count, atoms.net_wm_state_fullscreen) != state + count;
            }
            if (data) XFree(data);
            fullscreen_ = full;
        }
        break;
    default: break;
    }
}

// Presenting.

void X11Window::FreeImage() {
    // Safe to call with no image. Otherwise the order matters: the server finishes reading,
    // detaches, and only then is the memory given back.
    if (!image_) return;
    WaitForServer();
    if (shared_) {
        XShmDetach(display_.display(), &shm_);
        // Waits until the server has carried out the detach, before the game drops its own
        // mapping.
        XSync(display_.display(), False);
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
    } else {
        // Freed here and cleared, since XDestroyImage would free the same pixels again.
        std::free(image_->data);
        image_->data = nullptr;
    }
    XDestroyImage(image_);
    image_ = nullptr;
    shared_ = false;
}

// Leaves image_ at the window's present size, with contents not yet drawn if it is new. Shared
// memory is tried first; if any step of it fails, the display is told and a plain image is made
// instead. Lack of memory for that one throws.
bool X11Window::EnsureImage() {
    // A plain image is made again in shared memory once the server is known to share it.
    if (image_ && image_->width == width_ && image_->height == height_ && (shared_ || !display_.shared_memory()))
        return true;
    FreeImage();
    Display* d = display_.display();
    const auto w = static_cast<unsigned>(width_), h = static_cast<unsigned>(height_);
    if (display_.shared_memory()) {
        // Made without pixels first, because the segment's size depends on the row length Xlib
        // chooses.
        image_ = XShmCreateImage(d, display_.visual(), static_cast<unsigned>(display_.depth()), ZPixmap, nullptr, &shm_,
                                 w, h);
        if (image_) {
            shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
            // A failed shmget is turned into shmat's own failure value, so one test covers both.
            void* at = shm_.shmid >= 0 ? shmat(shm_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            if (at != reinterpret_cast<void*>(-1)) {
                shm_.shmaddr = image_->data = static_cast<char*>(at);
                shm_.readOnly = True;
                // Cleared first: the flag is shared by all windows and may be left over from an
                // earlier attempt.
                attach_failed = false;
                XErrorHandler previous = XSetErrorHandler(NoteAttachFailure);
                XShmAttach(d, &shm_);
                // Errors come back later than the request that caused them; the round trip brings
                // a refusal in while NoteAttachFailure is still the handler.
                XSync(d, False);
                XSetErrorHandler(previous);
                // Marked for removal only after the server has had its chance to attach. From here
                // the segment disappears by itself, even if the game crashes.
                shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone with the last detach
                if (!attach_failed) {
                    shared_ = true;
                    return true;
                }
                // The segment is already marked, so letting go of the game's mapping frees it.
                shmdt(at);
            } else if (shm_.shmid >= 0) {
                // Made but never mapped: no detach will come to free it, so it is removed
                // directly.
                shmctl(shm_.shmid, IPC_RMID, nullptr);
            }
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
        }
        // The pixels go in the requests from now on.
        display_.NoSharedMemory();
    }
    // Four bytes a pixel and no padding: 476 x 261 takes 496,944 bytes.
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
    // From malloc, to match the free in FreeImage.
    char* pixels = static_cast<char*>(std::malloc(bytes));
    if (!pixels) throw std::bad_alloc();
    image_ = XCreateImage(d, display_.visual(), static_cast<unsigned>(display_.depth()), ZPixmap, 0, pixels, w, h, 32,
                          static_cast<int>(w * 4));
    if (!image_) {
        std::free(pixels);
        throw std::bad_alloc();
    }
    // XCreateImage assumes the server's byte order, but the pixels are written as this machine's
    // 32-bit numbers. Told so, XPutImage swaps them where the two differ.
    image_->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return true;
}

// Must come before any write to the image: the server reads shared pixels in its own time, and
// could show half of the next picture. Returns at once when no put is outstanding, as with a plain
// image.
void X11Window::WaitForServer() {
    if (!in_use_) return;
    // The completion alone; every other event stays queued for the loop. A
    // put the server refused (its window gone) sends no word: the wait ends
    // after a quarter of a second all the same.
    const auto is_done = [](Display*, XEvent* event, XPointer self) {
        const auto* window = reinterpret_cast<const X11Window*>(self);
        // The completion event holds its drawable where other events hold their window, so
        // xany.window reads it.
        return event->type == window->display_.shm_completion() && event->xany.window == window->window_ ? True : False;
    };
    Display* d = display_.display();
    const SchedTime until = SteadyNow() + std::chrono::milliseconds(250);
    for (XEvent event; !XCheckIfEvent(d, &event, is_done, reinterpret_cast<XPointer>(this));) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyNow()).count();
        if (left <= 0) break;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
    in_use_ = false;
}

// The image is laid out like the window, so the same corner serves as source and target. An empty
// rectangle sends nothing, and so asks for no completion even as the last.
void X11Window::Put(const Rect& r, bool last) {
    if (r.empty()) return;
    Display* d = display_.display();
    if (shared_) {
        // Only the last put of a present asks to hear when the server is done.
        XShmPutImage(d, window_, gc_, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                     static_cast<unsigned>(r.h), last ? True : False);
        if (last) in_use_ = true;
    } else {
        // Xlib copies the pixels into the request, so the image may be written again at once and
        // in_use_ stays false.
        XPutImage(d, window_, gc_, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    }
}

// Needs frame_w_, frame_h_ and fit_ already set for this picture. False means nothing was drawn
// and the caller must scale it; true means it is sent, without any image being kept.
bool X11Window::PresentAsItIs(const Canvas& picture) {
    if (!(fit_ == FrameScale{1, 0, 0} && width_ == frame_w_ && height_ == frame_h_)) return false;
    // The picture is the window: it goes as it is, in the request.
    Display* d = display_.display();
    // The const is cast away only for Xlib's signature: XPutImage reads the pixels and does not
    // write them.
    XImage* image = XCreateImage(d, display_.visual(), static_cast<unsigned>(display_.depth()), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(picture.data())),
                                 static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, picture.pitch());
    if (!image) throw std::bad_alloc();
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(d, window_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    image->data = nullptr;  // the picture's pixels are not Xlib's to free
    XDestroyImage(image);
    XFlush(d);
    whole_ = false;
    return true;
}

void X11Window::PresentBands(const Canvas& picture) {
    if (PresentAsItIs(picture)) return;
    // A band of at most 64 KiB: never a copy of the whole window.
    constexpr int kBandBytes = 64 * 1024;
    Display* d = display_.display();
    // A window 952 wide has rows of 3808 bytes, so a band is 17 rows. Past 16,384 pixels of width
    // not even one row fits and the outer max still gives one; the inner max avoids a division by
    // zero.
    const int rows = std::max(1, std::min(height_, kBandBytes / std::max(1, width_ * 4)));
    std::vector<std::uint32_t> band(static_cast<std::size_t>(width_) * rows);
    XImage* image = XCreateImage(d, display_.visual(), static_cast<unsigned>(display_.depth()), ZPixmap, 0,
                                 reinterpret_cast<char*>(band.data()), static_cast<unsigned>(width_),
                                 static_cast<unsigned>(rows), 32, width_ * 4);
    if (!image) throw std::bad_alloc();
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    for (int top = 0; top < height_; top += rows) {
        const int h = std::min(rows, height_ - top);
        // The same memory serves every band, so what the last one left must go: this is also what
        // paints the black around the picture.
        std::fill(band.begin(), band.end(), 0u);
        FrameScale at = fit_;
        // Moves the picture up by the rows already sent. With the picture at y 10 and the band
        // starting at 17, it is drawn at -7, its first 7 rows lying above the band.
        at.y -= top;
        ScaleRect(picture.data(), frame_w_, frame_h_, picture.pitch(), Rect{0, 0, frame_w_, frame_h_}, at, band.data(),
                  width_, h, width_ * 4);
        // The pixels are copied into the request, so the next turn may overwrite the band. Only h
        // rows go, as the last band may be shorter.
        XPutImage(d, window_, gc_, image, 0, 0, 0, top, static_cast<unsigned>(width_), static_cast<unsigned>(h));
    }
    image->data = nullptr;  // the band is ours, not Xlib's to free
    XDestroyImage(image);
    XFlush(d);
    whole_ = false;
}

// Records the picture's size and fit, which Present relies on afterwards, then takes one of three
// ways: bands for a banded window, the picture's own pixels when it fills the window unscaled, or
// the kept image.
void X11Window::PresentWhole(const Canvas& picture) {
    if (banded_) {
        frame_w_ = picture.width();
        frame_h_ = picture.height();
        fit_ = FitFrame(frame_w_, frame_h_, width_, height_);
        PresentBands(picture);
        return;
    }
    frame_w_ = picture.width();
    frame_h_ = picture.height();
    fit_ = FitFrame(frame_w_, frame_h_, width_, height_);
    // Before the server is asked for shared memory (the first frame), a
    // picture that is the whole window goes in the request by itself.
    if (!image_ && !display_.shared_memory() && PresentAsItIs(picture)) return;
    if (!EnsureImage()) return;
    // Before the first pixel is touched, black margins included.
    WaitForServer();
    auto* pixels = reinterpret_cast<std::uint32_t*>(image_->data);
    // Black around the picture: only what it leaves of the window.
    const Rect frame = ScaledRect(Rect{0, 0, frame_w_, frame_h_}, fit_, width_, height_);
    for (int y = 0; y < height_; ++y) {
        // Stepped in bytes by the image's own row length, which may be more than width_ * 4.
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(pixels) +
                                                     static_cast<std::size_t>(y) * image_->bytes_per_line);
        if (y < frame.y || y >= frame.y + frame.h) {
            std::fill(row, row + width_, 0u);
        } else {
            // Left and right margins: with the frame at x 24 and 952 wide in a window of 1000,
            // columns 0 to 23 and 976 to 999 turn black.
            std::fill(row, row + frame.x, 0u);
            std::fill(row + frame.x + frame.w, row + width_, 0u);
        }
    }
    ScaleRect(picture.data(), frame_w_, frame_h_, picture.pitch(), Rect{0, 0, frame_w_, frame_h_}, fit_, pixels, width_,
              height_, image_->bytes_per_line);
    Put(Rect{0, 0, width_, height_}, true);
    XFlush(display_.display());
    whole_ = false;
}

// `rects` are the changed parts, in the picture's own pixels. They are enough only while the image
// still holds the rest of the same picture at the same size; otherwise all of it is drawn again.
// That includes the first call after PresentAsItIs, which keeps no image.
void X11Window::Present(const Canvas& picture, std::span<const Rect> rects) {
    if (whole_ || banded_ || !image_ || image_->width != width_ || image_->height != height_ ||
        picture.width() != frame_w_ || picture.height() != frame_h_) {
        PresentWhole(picture);
        return;
    }
    WaitForServer();
    auto* pixels = reinterpret_cast<std::uint32_t*>(image_->data);
    for (const Rect& r : rects)
        ScaleRect(picture.data(), frame_w_, frame_h_, picture.pitch(), r, fit_, pixels, width_, height_,
                  image_->bytes_per_line);
    // Empty results are dropped before the last one is chosen, since Put would skip an empty last
    // rectangle and its completion with it.
    std::vector<Rect> shown;
    shown.reserve(rects.size());
    for (const Rect& r : rects)
        if (const Rect s = ScaledRect(r, fit_, width_, height_); !s.empty()) shown.push_back(s);
    // The server takes requests in order, so the last put's completion covers them all. With
    // nothing to show, none is sent and none awaited.
    for (std::size_t i = 0; i < shown.size(); ++i) Put(shown[i], i + 1 == shown.size());
    XFlush(display_.display());
}

}  // namespace torvane
