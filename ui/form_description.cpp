// SPDX-License-Identifier: MIT
#include "ui/form_description.h"

namespace torvane {

std::string FramePictureName(const ImageDescription& image) {
    return std::string(image.array) + std::to_string(image.index);
}

const FormDescription& Form1Description() {
    static constexpr FormDescription form1{
        .caption = "Torvane",
        .client_width = 7140,
        .client_height = 3915,
        // In the order the designer stored them.
        .timers = {{{"Timer3", 500}, {"Timer2", 1}, {"Timer1", 1}}},
        // The two actor images start without a picture at rectangles that fit
        // none; the frame images stand in three rows below the client area,
        // where the player never sees them.
        .images = {{
            {"usi", 0, 6840, 2160, 855, 615, false},
            {"hito", 0, 1500, 2250, 735, 615, false},
            {"hito", 1, 240, 4560, 960, 960, true},
            {"hito", 2, 1320, 4560, 960, 960, true},
            {"hito", 3, 2400, 4560, 960, 960, true},
            {"hito", 4, 3480, 4560, 960, 960, true},
            {"hito", 5, 4560, 4560, 960, 960, true},
            {"hito", 6, 5640, 4560, 960, 960, true},
            {"hito", 7, 240, 5640, 960, 960, true},
            {"hito", 8, 1320, 5640, 960, 960, true},
            {"usi", 1, 1320, 6720, 960, 960, true},
            {"usi", 2, 240, 6720, 960, 960, true},
            {"usi", 3, 2400, 6720, 960, 960, true},
            {"usi", 4, 3480, 6720, 960, 960, true},
            {"usi", 5, 4560, 6720, 960, 960, true},
        }},
    };
    return form1;
}

}  // namespace torvane
