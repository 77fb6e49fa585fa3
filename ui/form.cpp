// SPDX-License-Identifier: MIT
#include "ui/form.h"

#include <algorithm>

#include "runtime/errors.h"

namespace torvane {

// Builds a form's controls from its description and carries out the operations on them. The Form
// constructor asks the caller's loader for each frame picture and files every image in one of two
// control arrays, which Add keeps sorted by index. Item then finds elements by index value, not by
// position. Pictures are shared by reference, so FrameShownBy can tell which frame an actor shows
// by comparing pointers.
Image::Image(int index, float left, float top, int width, int height, PictureRef picture)
    : index_(index), left_(left), top_(top), width_(width), height_(height), picture_(std::move(picture)) {
    // A picture overrides the size passed in. Without one the described rectangle stays, so usi(0)
    // starts at 855 / 15 = 57 by 615 / 15 = 41 pixels.
    if (picture_) {
        width_ = picture_->width;
        height_ = picture_->height;
    }
}

void Image::SetPicture(PictureRef picture) {
    picture_ = std::move(picture);
    // Clearing the picture with null leaves the width and height of the previous one in place.
    if (picture_) {
        width_ = picture_->width;
        height_ = picture_->height;
    }
}

void Image::Move(float left, float top) {
    left_ = left;
    top_ = top;
}

Image& ControlArray::Item(const Value& index) {
    // The object is not const here, so casting away the const that the inner cast added is legal;
    // both overloads share one lookup and one error.
    return const_cast<Image&>(static_cast<const ControlArray&>(*this).Item(index));
}

const Image& ControlArray::Item(const Value& index) const {
    const int i = index.ToInteger();
    const auto it = std::find_if(elements_.begin(), elements_.end(), [i](const Image& e) { return e.index() == i; });
    if (it == elements_.end())
        throw RuntimeError(340, "Control array element '" + name_ + "(" + std::to_string(i) + ")' doesn't exist");
    return *it;
}

// Compares picture identity, not pixels: two separate decodes of the same PNG would not match. An
// actor index the array lacks raises error 340 through Item.
std::optional<int> ControlArray::FrameShownBy(int actor) const {
    const PictureRef& shown = Item(actor).Picture();
    if (!shown) return std::nullopt;
    for (const Image& e : elements_)
        if (e.index() != actor && e.Picture() == shown) return e.index();
    return std::nullopt;
}

void ControlArray::Add(Image image) {
    // A duplicate index would go in front of the existing element, and Item would then find the
    // newer one.
    const auto at = std::lower_bound(elements_.begin(), elements_.end(), image.index(),
                                     [](const Image& e, int i) { return e.index() < i; });
    elements_.insert(at, std::move(image));
}

namespace {
const TimerDescription& TimerNamed(const FormDescription& d, std::string_view name) {
    return *std::find_if(d.timers.begin(), d.timers.end(),
                         [name](const TimerDescription& t) { return t.name == name; });
}
}  // namespace

Form::Form(const FormDescription& d, const PictureLoader& load)
    : Timer1(TimerNamed(d, "Timer1").interval),
      Timer2(TimerNamed(d, "Timer2").interval),
      Timer3(TimerNamed(d, "Timer3").interval),
      caption_(d.caption),
      text_(d.ScaleWidth(), d.ScaleHeight()) {
    for (const ImageDescription& img : d.images) {
        PictureRef picture = img.frame ? load(FramePictureName(img)) : nullptr;
        ControlArray& array = img.array == "usi" ? usi : hito;
        array.Add(Image(img.index, static_cast<float>(img.left / kTwipsPerPixel),
                        static_cast<float>(img.top / kTwipsPerPixel), img.width / kTwipsPerPixel,
                        img.height / kTwipsPerPixel, std::move(picture)));
    }
}

void Form::Print(const std::string& text) {
    last_print_ = PrintedText{CurrentX, CurrentY, text};
    text_.Print(*last_print_);
}

}  // namespace torvane
