// SPDX-License-Identifier: MIT
#pragma once
// Form1 as the form runtime holds it: the window's properties, its three
// timers and its two control arrays of image controls. Handlers work on this
// model; a backend draws it and delivers its events.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value.h"
#include "ui/form_description.h"
#include "ui/picture.h"
#include "ui/text_layer.h"

namespace torvane {

class Timer {
public:
    explicit Timer(int interval) : interval_(interval) {}
    int Interval() const { return interval_; }

    // Ticks come only while this is true. Timers are created enabled.
    bool Enabled = true;

private:
    int interval_;
};

class Image {
public:
    Image(int index, float left, float top, int width, int height, PictureRef picture);

    int index() const { return index_; }
    const PictureRef& Picture() const { return picture_; }
    // Takes a further reference to the picture (nothing is copied) and the
    // picture's size; the top-left corner stays.
    void SetPicture(PictureRef picture);
    // Left and Top only: the size stays as the picture made it.
    void Move(float left, float top);

    float Left() const { return left_; }
    float Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int index_;
    float left_, top_;
    int width_, height_;
    PictureRef picture_;
};

class ControlArray {
public:
    explicit ControlArray(std::string_view name) : name_(name) {}
    const std::string& name() const { return name_; }

    // The element with that index, converted to a 16-bit integer as the
    // runtime converts any index. An index the array lacks is a runtime error
    // naming the control and the index.
    Image& Item(const Value& index);
    const Image& Item(const Value& index) const;
    Image& operator()(const Value& index) { return Item(index); }

    // Which element's picture element `actor` shows, if any; the actor
    // itself is not counted.
    std::optional<int> FrameShownBy(int actor) const;

    void Add(Image image);

private:
    std::string name_;
    std::vector<Image> elements_;  // kept in index order
};

// Turns a frame picture's name from the form description into the picture.
using PictureLoader = std::function<PictureRef(std::string_view name)>;

class Form {
public:
    Form(const FormDescription& description, const PictureLoader& load);

    const std::string& Caption() const { return caption_; }

    // 0xAARRGGBB; the runtime's default until start-up sets it.
    std::uint32_t BackColor = 0xFFC0C0C0u;
    float CurrentX = 0;
    float CurrentY = 0;
    // Draws one text item into the form's text layer with its top-left
    // corner at CurrentX, CurrentY.
    void Print(const std::string& text);
    const std::optional<PrintedText>& LastPrint() const { return last_print_; }
    // Everything printed so far, as the renderer draws it.
    const TextLayer& text() const { return text_; }

    Timer Timer1, Timer2, Timer3;
    ControlArray usi{"usi"};
    ControlArray hito{"hito"};

private:
    std::string caption_;
    TextLayer text_;
    std::optional<PrintedText> last_print_;
};

// A colour from red, green and blue, red first.
constexpr std::uint32_t RGB(int r, int g, int b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r & 0xFF) << 16) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           static_cast<std::uint32_t>(b & 0xFF);
}

}  // namespace torvane
