// SPDX-License-Identifier: MIT
#pragma once
// The frame pictures, decoded only once the first frame is out: start-up
// shows the orange form alone, and decoding them first would hold that
// frame back by the time it takes (on the page most of it spent compiling
// the decoder's code on its first run; on a desktop as long as the
// compositor takes to show the window). Until then each image holds a
// picture of the right size with no pixels yet; decoding fills those same
// pictures in, so every image that refers to one sees it. They are kept for
// every later game.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/picture.h"

namespace torvane {

class DeferredPictures {
public:
    // The session's picture loader.
    PictureRef Load(std::string_view name);

    bool pending() const { return pending_; }

    // Decodes every picture that is still empty. Throws as DecodeFramePicture does.
    void DecodeAll();

private:
    struct Entry {
        std::string name;
        std::shared_ptr<Picture> picture;
    };
    std::vector<Entry> pictures_;
    bool pending_ = false;
};

}  // namespace torvane
