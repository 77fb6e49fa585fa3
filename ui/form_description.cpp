#include "ui/form_description.h"

namespace torvane {

const FormDescription& Form1Description() {
    static constexpr FormDescription form1{
        .name = "Form1",
        .caption = "Torvane",
        .link_topic = "Form1",
        .client_width = 7140,
        .client_height = 3915,
        // In the order the designer stored them.
        .timers = {{{"Timer3", 500}, {"Timer2", 1}, {"Timer1", 1}}},
        // The two actor images start without a picture at rectangles that fit
        // none; the frame images stand in three rows below the client area,
        // where the player never sees them.
        .images = {{
            {"usi", 0, 6840, 2160, 855, 615, ""},
            {"hito", 0, 1500, 2250, 735, 615, ""},
            {"hito", 1, 240, 4560, 960, 960, "hito1"},
            {"hito", 2, 1320, 4560, 960, 960, "hito2"},
            {"hito", 3, 2400, 4560, 960, 960, "hito3"},
            {"hito", 4, 3480, 4560, 960, 960, "hito4"},
            {"hito", 5, 4560, 4560, 960, 960, "hito5"},
            {"hito", 6, 5640, 4560, 960, 960, "hito6"},
            {"hito", 7, 240, 5640, 960, 960, "hito7"},
            {"hito", 8, 1320, 5640, 960, 960, "hito8"},
            {"usi", 1, 1320, 6720, 960, 960, "usi1"},
            {"usi", 2, 240, 6720, 960, 960, "usi2"},
            {"usi", 3, 2400, 6720, 960, 960, "usi3"},
            {"usi", 4, 3480, 6720, 960, 960, "usi4"},
            {"usi", 5, 4560, 6720, 960, 960, "usi5"},
        }},
    };
    return form1;
}

}  // namespace torvane
