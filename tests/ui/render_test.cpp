// SPDX-License-Identifier: MIT
// The scene, pixel for pixel, with no display: background, clipping, the
// text layer, the order of the actors and the frames the handlers show.

#include "ui/render.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/form1.h"
#include "host/form_runtime.h"
#include "ui/font.h"
#include "ui/form_description.h"

namespace torvane {
namespace {

constexpr int kW = 476, kH = 261;
constexpr std::uint32_t kOrange = RGB(255, 182, 85);

// Pictures in which every pixel tells which picture and which pixel it is,
// so a shifted, scaled or wrong frame cannot pass for the right one.
PictureRef PatternPicture(int id, int width = 64, int height = 64) {
    auto p = std::make_shared<Picture>();
    p->width = width;
    p->height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p->pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(id) << 16 |
                                static_cast<std::uint32_t>(y) << 8 | static_cast<std::uint32_t>(x));
    return p;
}

class TestPictures {
public:
    PictureRef operator()(std::string_view name) {
        auto& p = pictures_[std::string(name)];
        if (!p) p = PatternPicture(static_cast<int>(pictures_.size()));
        return p;
    }
    std::map<std::string, PictureRef> pictures_;
};

// A picture drawn at (left, top) in `frame`, and `outside` everywhere else.
::testing::AssertionResult ShowsPictureAt(const Canvas& canvas, const Picture& p, int left, int top,
                                          std::uint32_t outside) {
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const bool in = x >= left && x < left + p.width && y >= top && y < top + p.height;
            const std::uint32_t want = in ? p.at(x - left, y - top) : outside;
            if (canvas.at(x, y) != want)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                     << canvas.at(x, y) << ", expected " << want;
        }
    return ::testing::AssertionSuccess();
}

class Scene : public ::testing::Test {
protected:
    Scene() : form(Form1Description(), std::ref(pictures)), canvas(kW, kH) {}
    const Canvas& Render() {
        RenderScene(form, canvas);
        return canvas;
    }
    const Picture& Pic(const char* name) { return *pictures(name); }

    TestPictures pictures;
    Form form;
    Canvas canvas;
};

TEST_F(Scene, StartsAsTheBareBackgroundBecauseTheActorsHaveNoPicture) {
    const Canvas& f = Render();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(f.at(x, y), 0xFFC0C0C0u) << x << "," << y;
    form.BackColor = kOrange;
    Render();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(f.at(x, y), kOrange) << x << "," << y;
}

TEST_F(Scene, OnlyElementZeroOfEachArrayIsDrawn) {
    // A frame image brought into view still draws nothing: it only holds a picture.
    form.BackColor = kOrange;
    form.hito.Item(3).Move(10, 10);
    form.usi.Item(2).Move(300, 100);
    const Canvas& f = Render();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(f.at(x, y), kOrange) << x << "," << y;
}

struct Placement {
    const char* what;
    int left, top;
};

void PrintTo(const Placement& c, std::ostream* os) { *os << c.what; }

class Clipping : public ::testing::TestWithParam<Placement> {};

TEST_P(Clipping, CutsThePictureAtTheEdgesWithoutShiftingIt) {
    const Placement& c = GetParam();
    const PictureRef p = PatternPicture(7);
    Canvas canvas(kW, kH);
    for (int y = 0; y < kH; ++y) std::fill(canvas.row(y), canvas.row(y) + kW, kOrange);
    DrawPicture(*p, c.left, c.top, canvas);
    EXPECT_TRUE(ShowsPictureAt(canvas, *p, c.left, c.top, kOrange)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, Clipping,
    ::testing::Values(Placement{"inside", 100, 150}, Placement{"top-left corner", 0, 0},
                      Placement{"bottom-right corner", kW - 64, kH - 64}, Placement{"over the left edge", -20, 100},
                      Placement{"over the right edge", 450, 100}, Placement{"over the top edge", 0, -20},
                      Placement{"over the bottom edge", 200, 230}, Placement{"over two edges", -30, -50},
                      Placement{"one column left", -63, 0}, Placement{"one row at the bottom", 0, kH - 1},
                      Placement{"gone left", -64, 0}, Placement{"gone right", kW, 0}, Placement{"gone up", 0, -64},
                      Placement{"gone down", 0, kH}, Placement{"far away", -100000, 100000}));

struct Rounding {
    float coordinate;
    int pixel;
};

void PrintTo(const Rounding& c, std::ostream* os) { *os << c.coordinate; }

class ToPixelRounding : public ::testing::TestWithParam<Rounding> {};

TEST_P(ToPixelRounding, RoundsHalfToEven) { EXPECT_EQ(ToPixel(GetParam().coordinate), GetParam().pixel); }

INSTANTIATE_TEST_SUITE_P(Coordinates, ToPixelRounding,
                         ::testing::Values(Rounding{100.0f, 100}, Rounding{100.5f, 100}, Rounding{101.5f, 102},
                                           Rounding{-0.5f, 0}, Rounding{-20.0f, -20}, Rounding{-1.5f, -2},
                                           Rounding{99.7f, 100}));

TEST_F(Scene, TheKaratekaIsDrawnOverTheBull) {
    form.BackColor = kOrange;
    ShowFrame(form.usi, 1);
    Place(form.usi, 130, 150);
    ShowFrame(form.hito, 2);
    Place(form.hito, 100, 150);
    const Canvas& f = Render();
    const Picture& bull = Pic("usi1");
    const Picture& man = Pic("hito2");
    for (int x = 100; x < 164; ++x) ASSERT_EQ(f.at(x, 160), man.at(x - 100, 10)) << x;
    for (int x = 164; x < 194; ++x) ASSERT_EQ(f.at(x, 160), bull.at(x - 130, 10)) << x;
    EXPECT_EQ(f.at(99, 160), kOrange);
    EXPECT_EQ(f.at(194, 160), kOrange);
}

// A step of the handlers on an actor, and what must be seen after it.
struct ActorStep {
    const char* array;
    int frame;  // shown frame after the step
    float left, top;
};

TEST_F(Scene, EachActorOperationShowsItsFrameAtItsPlace) {
    form.BackColor = kOrange;
    const ActorStep steps[] = {
        {"usi", 1, 500, 150},  // a new bull, still off the right edge
        {"usi", 2, 470, 150},  {"usi", 1, 300, 150},  {"usi", 3, 305, 145}, {"usi", 5, 310, -40},  // flying off the top
        {"hito", 1, 100, 150}, {"hito", 2, 100, 150}, {"hito", 4, 80, 116}, {"hito", 8, 0, -20},  // the last fall frame
    };
    for (const ActorStep& s : steps) {
        ControlArray& actor = std::string(s.array) == "usi" ? form.usi : form.hito;
        ControlArray& other = &actor == &form.usi ? form.hito : form.usi;
        other.Item(0).SetPicture(nullptr);
        ShowFrame(actor, s.frame);
        Render();
        const std::string name = std::string(s.array) + std::to_string(s.frame);
        // The new frame shows where the actor stood...
        const int before_x = ToPixel(actor.Item(0).Left()), before_y = ToPixel(actor.Item(0).Top());
        EXPECT_TRUE(ShowsPictureAt(canvas, Pic(name.c_str()), before_x, before_y, kOrange)) << "show " << name;
        // ...and moves whole, without changing frame.
        Place(actor, s.left, s.top);
        Render();
        EXPECT_TRUE(ShowsPictureAt(canvas, Pic(name.c_str()), ToPixel(s.left), ToPixel(s.top), kOrange))
            << "place " << name << " at " << s.left << ", " << s.top;
    }
}

TEST_F(Scene, APartialRepaintMatchesTheFullSceneInsideAndLeavesTheRest) {
    form.BackColor = kOrange;
    form.CurrentX = 200;
    form.Print("SCORE 3");
    ShowFrame(form.usi, 2);
    Place(form.usi, 180, -30);
    ShowFrame(form.hito, 1);
    Place(form.hito, 100, 150);
    Canvas full(kW, kH);
    RenderScene(form, full);
    const Rect clips[] = {{190, 0, 40, 20}, {90, 140, 30, 100}, {-10, -10, 30, 30}, {460, 250, 50, 50}, {0, 0, kW, kH}};
    for (const Rect& clip : clips) {
        Canvas part(kW, kH);  // all zero: untouched pixels stay zero
        RenderScene(form, part, clip);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
                ASSERT_EQ(part.at(x, y), inside ? full.at(x, y) : 0u) << x << "," << y;
            }
    }
}

// The ink of one text cell, as the font has it.
bool GlyphInk(char c, int x, int y) { return (font::Glyph(c)[static_cast<std::size_t>(y)] >> x) & 1u; }

TEST_F(Scene, TextIsCrispBlackInkInSixByTwelveCellsAtCurrentXY) {
    form.BackColor = kOrange;
    form.CurrentX = 200;
    form.CurrentY = 0;
    const std::string score = "SCORE 0";
    form.Print(score);
    const Canvas& f = Render();
    int ink = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t px = f.at(x, y);
            const bool in_text = x >= 200 && x < 200 + 6 * static_cast<int>(score.size()) && y < 12;
            const bool want_ink = in_text && GlyphInk(score[static_cast<std::size_t>((x - 200) / 6)], (x - 200) % 6, y);
            ASSERT_EQ(px, want_ink ? 0xFF000000u : kOrange) << x << "," << y;
            ink += want_ink;
        }
    EXPECT_GT(ink, 60);  // the glyphs are really there
}

TEST_F(Scene, ANewScoreFullyCoversTheOld) {
    // "SCORE 8" then "SCORE 9" must look as "SCORE 9" alone; so must a score
    // that grows a digit. The old digit's ink may not show through.
    const std::pair<const char*, const char*> cases[] = {{"SCORE 8", "SCORE 9"},
                                                         {"SCORE 9", "SCORE 10"},
                                                         {"SCORE 10", "SCORE 1"}};
    for (const auto& [old_text, new_text] : cases) {
        Form both(Form1Description(), std::ref(pictures)), only(Form1Description(), std::ref(pictures));
        for (Form* f : {&both, &only}) {
            f->BackColor = kOrange;
            f->CurrentX = 200;
        }
        both.Print(old_text);
        both.Print(new_text);
        only.Print(new_text);
        Canvas a(kW, kH), b(kW, kH);
        RenderScene(both, a);
        RenderScene(only, b);
        const int new_right = 200 + 6 * static_cast<int>(std::string(new_text).size());
        for (int y = 0; y < 12; ++y)
            for (int x = 200; x < new_right; ++x)
                ASSERT_EQ(a.at(x, y), b.at(x, y)) << old_text << " then " << new_text << " at " << x << "," << y;
    }
}

TEST_F(Scene, TextStaysUntilDrawnOverAndActorsCoverIt) {
    form.BackColor = kOrange;
    form.CurrentX = 100;
    form.CurrentY = 150;
    form.Print("HHHHHHHHHH");
    Render();
    const Canvas with_text = canvas;
    // An actor standing on the text covers it...
    ShowFrame(form.hito, 1);
    Place(form.hito, 100, 150);
    Render();
    EXPECT_EQ(canvas.at(100, 152), Pic("hito1").at(0, 2));
    // ...and when it moves on, the text is still there.
    Place(form.hito, 300, 150);
    Render();
    for (int y = 150; y < 162; ++y)
        for (int x = 100; x < 160; ++x) ASSERT_EQ(canvas.at(x, y), with_text.at(x, y)) << x << "," << y;
}

TEST(TextLayer, ClipsAtTheEdgesOfTheForm) {
    TextLayer layer(kW, kH);
    layer.Print({kW - 6.0f, kH - 6.0f, "HH"});  // one cell fits, half a row of it
    layer.Print({-3.0f, -6.0f, "HH"});          // the top-left corner only
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(layer.ink(kW - 6 + x, kH - 6 + y), GlyphInk('H', x, y)) << x << "," << y;
            if (x < 3) {
                EXPECT_EQ(layer.ink(x, y), GlyphInk('H', x + 3, y + 6)) << x << "," << y;
            }
        }
    // Entirely off the form: nothing at all.
    TextLayer off(kW, kH);
    off.Print({kW + 1.0f, 0, "SCORE 0"});
    off.Print({0, -20, "SCORE 0"});
    EXPECT_LE(off.right(), off.left());
}

// The game itself: after each handler, the frames the player would see.
class GameScene : public ::testing::Test {
protected:
    GameScene() : runtime(host, std::ref(pictures)), canvas(kW, kH) { runtime.Load(); }
    const Canvas& Render() {
        RenderScene(runtime.form(), canvas);
        return canvas;
    }
    // The actor's picture is what the player sees where it stands (the part on the form).
    ::testing::AssertionResult ActorShows(const char* picture, const ControlArray& actor) {
        const Image& i = actor.Item(0);
        const Picture& p = *pictures(picture);
        const int left = ToPixel(i.Left()), top = ToPixel(i.Top());
        int seen = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int fx = left + x, fy = top + y;
                if (fx < 0 || fx >= kW || fy < 0 || fy >= kH) continue;
                ++seen;
                if (canvas.at(fx, fy) != p.at(x, y))
                    return ::testing::AssertionFailure() << picture << " pixel (" << x << ", " << y << ") differs";
            }
        if (seen == 0) return ::testing::AssertionFailure() << picture << " is off the form";
        return ::testing::AssertionSuccess();
    }

    // Answers the final message at once and remembers that it came.
    struct MessageHost : FormRuntime::Owner {
        std::optional<std::string> shown;
        void ShowMessage(const std::string& prompt, int, const std::string&) override { shown = prompt; }
        void ReportError(const std::string&) override {}
    };
    MessageHost host;
    TestPictures pictures;
    FormRuntime runtime;
    Canvas canvas;
};

TEST_F(GameScene, TheApproachShowsScoreBullAndKarateka) {
    // Until the bull has walked in from beyond the right edge.
    while (runtime.form().usi.Item(0).Left() > 400) runtime.Tick(1);
    Render();
    EXPECT_EQ(canvas.at(0, 0), kOrange);
    EXPECT_TRUE(ActorShows("hito1", runtime.form().hito));
    const auto bull_frame = runtime.form().usi.FrameShownBy(0);
    ASSERT_TRUE(bull_frame.has_value());
    EXPECT_TRUE(ActorShows(("usi" + std::to_string(*bull_frame)).c_str(), runtime.form().usi));
    int ink = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 200; x < 242; ++x) ink += canvas.at(x, y) == 0xFF000000u;
    EXPECT_GT(ink, 60);
}

TEST_F(GameScene, ZShowsThePunchOnTheNextTick) {
    runtime.Tick(1);
    runtime.KeyDown(90, 0);
    runtime.Tick(1);
    Render();
    EXPECT_TRUE(ActorShows("hito2", runtime.form().hito));
}

TEST_F(GameScene, TheLastFallFrameIsAtTheTopLeftWhenTheGameEnds) {
    // No key pressed: approach ticks until the fall timer takes over, then the fall.
    while (runtime.TimersEnabled()[0]) runtime.Tick(1);
    for (int i = 0; i < 5 && !runtime.ended(); ++i) runtime.Tick(3);
    ASSERT_TRUE(runtime.ended());
    ASSERT_TRUE(host.shown.has_value());
    Render();
    EXPECT_EQ(ToPixel(runtime.form().hito.Item(0).Left()), 0);
    EXPECT_EQ(ToPixel(runtime.form().hito.Item(0).Top()), -20);
    EXPECT_TRUE(ActorShows("hito8", runtime.form().hito));
}

}  // namespace
}  // namespace torvane
