// SPDX-License-Identifier: MIT
#include "host/deferred_pictures.h"

#include "ui/frame_pictures.h"

namespace torvane {

PictureRef DeferredPictures::Load(std::string_view name) {
    for (const Entry& entry : pictures_)
        if (entry.name == name) return entry.picture;
    const PictureSize size = FramePictureSize(name);
    auto picture = std::make_shared<Picture>();
    picture->width = size.width;
    picture->height = size.height;
    pictures_.push_back(Entry{std::string(name), picture});
    pending_ = true;
    return picture;
}

void DeferredPictures::DecodeAll() {
    for (Entry& entry : pictures_)
        if (entry.picture->pixels.empty()) *entry.picture = *DecodeFramePicture(entry.name);
    pending_ = false;
}

}  // namespace torvane
