// SPDX-License-Identifier: MIT
// The committed pictures, decoded from the program's embedded copies exactly
// as the game decodes them, checked against what the game's layout and the
// player's eye rely on: sizes, palettes, where the figures stand and reach,
// the bull's turns, the fall's shrinking figure, the spark, the star, the icon.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/form_description.h"
#include "ui/frame_pictures.h"

namespace torvane {
namespace {

using Rgb = std::uint32_t;  // 0xRRGGBB

constexpr Rgb kBackground = 0xFFB552;  // 255,181,82: the pictures' own ground
constexpr Rgb kBlack = 0x000000;
constexpr Rgb kBrown = 0x6B2100;   // 107,33,0
constexpr Rgb kGold = 0xFFDE00;    // 255,222,0
constexpr Rgb kYellow = 0xFFFF00;  // 255,255,0
constexpr Rgb kWhite = 0xFFFFFF;
constexpr Rgb kOlive = 0x848400;  // 132,132,0
constexpr Rgb kSkin = 0xFFDEAD;   // 255,222,173
constexpr Rgb kMouth = 0xB52100;  // 181,33,0
constexpr Rgb kMaroon = 0x800000;
constexpr Rgb kIconOlive = 0x808000;

constexpr int kSize = 64;

struct Box {
    int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
    void Add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < x0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
};

Rgb RgbAt(const Picture& p, int x, int y) { return p.at(x, y) & 0xFFFFFFu; }
unsigned AlphaAt(const Picture& p, int x, int y) { return p.at(x, y) >> 24; }
bool IsFigure(const Picture& p, int x, int y) { return RgbAt(p, x, y) != kBackground; }

using PixelTest = std::function<bool(int, int)>;

Box BoxOf(const Picture& p, const PixelTest& test) {
    Box box;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (test(x, y)) box.Add(x, y);
        }
    }
    return box;
}

Box FigureBox(const Picture& p) {
    return BoxOf(p, [&](int x, int y) { return IsFigure(p, x, y); });
}

Box ColourBox(const Picture& p, Rgb colour) {
    return BoxOf(p, [&](int x, int y) { return RgbAt(p, x, y) == colour; });
}

std::set<Rgb> Colours(const Picture& p) {
    std::set<Rgb> out;
    for (std::uint32_t px : p.pixels) out.insert(px & 0xFFFFFFu);
    return out;
}

struct Component {
    Box box;
    int count = 0;
    bool touches_frame = false;  // reaches the edge of the area searched
};

// The 4-connected regions of pixels passing `test` inside `area`; `label`,
// when given, receives each pixel's region number (-1 for none), 64 to a row.
std::vector<Component> Components(const Box& area, const PixelTest& test, std::vector<int>* label = nullptr) {
    std::vector<Component> out;
    std::vector<int> own(static_cast<std::size_t>(kSize * kSize), -1);
    std::vector<int>& mark = label ? *label : own;
    mark.assign(static_cast<std::size_t>(kSize * kSize), -1);
    auto at = [&](int x, int y) -> int& { return mark[static_cast<std::size_t>(y * kSize + x)]; };
    for (int y = area.y0; y <= area.y1; ++y) {
        for (int x = area.x0; x <= area.x1; ++x) {
            if (at(x, y) >= 0 || !test(x, y)) continue;
            const int id = static_cast<int>(out.size());
            Component c;
            std::vector<std::pair<int, int>> stack{{x, y}};
            at(x, y) = id;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                c.box.Add(cx, cy);
                ++c.count;
                if (cx == area.x0 || cx == area.x1 || cy == area.y0 || cy == area.y1) c.touches_frame = true;
                for (auto [nx, ny] :
                     {std::pair{cx + 1, cy}, std::pair{cx - 1, cy}, std::pair{cx, cy + 1}, std::pair{cx, cy - 1}}) {
                    if (nx < area.x0 || nx > area.x1 || ny < area.y0 || ny > area.y1) continue;
                    if (at(nx, ny) >= 0 || !test(nx, ny)) continue;
                    at(nx, ny) = id;
                    stack.push_back({nx, ny});
                }
            }
            out.push_back(c);
        }
    }
    return out;
}

const Box kWhole{0, 0, kSize - 1, kSize - 1};

// The face: in every karateka frame, the largest region of skin.
struct Face {
    Component skin;
    std::vector<int> label;
    int id = -1;
};

Face FindFace(const Picture& p) {
    Face face;
    auto parts = Components(
        kWhole, [&](int x, int y) { return RgbAt(p, x, y) == kSkin; }, &face.label);
    EXPECT_FALSE(parts.empty());
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        if (face.id < 0 || parts[static_cast<std::size_t>(i)].count > parts[static_cast<std::size_t>(face.id)].count) {
            face.id = i;
        }
    }
    if (face.id >= 0) face.skin = parts[static_cast<std::size_t>(face.id)];
    return face;
}

// What the face encloses: eyes, mouth, ear.  These are the spots inside the
// face's box that are not face skin and do not reach the box's edge.
std::vector<Component> FaceFeatures(const Face& face) {
    auto spots = Components(face.skin.box, [&](int x, int y) {
        return face.label[static_cast<std::size_t>(y * kSize + x)] != face.id;
    });
    std::vector<Component> enclosed;
    for (const Component& c : spots) {
        if (!c.touches_frame) enclosed.push_back(c);
    }
    return enclosed;
}

// ---------------------------------------------------------------- every frame

struct FrameCase {
    const char* name;
    std::set<Rgb> palette;   // every colour it may use
    std::set<Rgb> required;  // colours that must be there
    // The one side on which a fill colour may meet the background: a hoof's
    // sole lifted off the ground, turned with the bull.
    int sole_dx, sole_dy;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

const std::set<Rgb> kBull = {kBackground, kBlack, kBrown, kGold, kYellow, kWhite, kOlive};
const std::set<Rgb> kMan = {kBackground, kBlack, kSkin, kWhite};
const std::set<Rgb> kShout = {kBackground, kBlack, kSkin, kWhite, kMouth};
const std::set<Rgb> kFlash = {kBackground, kBlack, kYellow};

const FrameCase kFrames[] = {
    {"usi1", kBull, kBull, 0, 1},    {"usi2", kBull, kBull, 0, 1}, {"usi3", kBull, kBull, -1, 0},
    {"usi4", kBull, kBull, 0, -1},   {"usi5", kBull, kBull, 1, 0}, {"hito1", kMan, kMan, 0, 0},
    {"hito2", kShout, kShout, 0, 0}, {"hito3", kMan, kMan, 0, 0},  {"hito4", kMan, kMan, 0, 0},
    {"hito5", kMan, kMan, 0, 0},     {"hito6", kMan, kMan, 0, 0},  {"hito7", kFlash, kFlash, 0, 0},
    {"hito8", kFlash, kFlash, 0, 0},
};

class EveryFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(EveryFrame, Is64By64AndOpaque) {
    PictureRef p = DecodeFramePicture(GetParam().name);
    ASSERT_EQ(p->width, kSize);
    ASSERT_EQ(p->height, kSize);
    ASSERT_EQ(p->pixels.size(), static_cast<std::size_t>(kSize * kSize));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            ASSERT_EQ(AlphaAt(*p, x, y), 255u) << "at " << x << "," << y;
        }
    }
}

// The size read from the header alone is the decoded picture's: the page
// lays the form out with it before it decodes anything.
TEST_P(EveryFrame, HeaderGivesTheDecodedSize) {
    const PictureSize size = FramePictureSize(GetParam().name);
    PictureRef p = DecodeFramePicture(GetParam().name);
    EXPECT_EQ(size.width, p->width);
    EXPECT_EQ(size.height, p->height);
}

TEST_P(EveryFrame, KeepsToItsPalette) {
    PictureRef p = DecodeFramePicture(GetParam().name);
    const std::set<Rgb> used = Colours(*p);
    for (Rgb c : used) {
        EXPECT_TRUE(GetParam().palette.count(c)) << std::hex << "stray colour 0x" << c;
    }
    for (Rgb c : GetParam().required) {
        EXPECT_TRUE(used.count(c)) << std::hex << "missing colour 0x" << c;
    }
}

TEST_P(EveryFrame, FlatColoursAreRimmedInBlack) {
    const FrameCase& fc = GetParam();
    PictureRef p = DecodeFramePicture(fc.name);
    const int dx[] = {1, -1, 0, 0};
    const int dy[] = {0, 0, 1, -1};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Rgb c = RgbAt(*p, x, y);
            if (c == kBackground || c == kBlack) continue;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + dx[k];
                const int ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
                if (RgbAt(*p, nx, ny) != kBackground) continue;
                const bool sole = c == kYellow && dx[k] == fc.sole_dx && dy[k] == fc.sole_dy &&
                                  (fc.sole_dx != 0 || fc.sole_dy != 0);
                EXPECT_TRUE(sole) << "unrimmed colour at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, EveryFrame, ::testing::ValuesIn(kFrames),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------- extents

struct ExtentCase {
    const char* name;
    std::optional<int> x0, x1, y0, y1;  // the figure's exact edges, where fixed
    std::optional<int> width, height;
};

void PrintTo(const ExtentCase& c, std::ostream* os) { *os << c.name; }

const ExtentCase kExtents[] = {
    // The bull: snout to rump, horn tip on row 2, hoof on the ground.
    {"usi1", 0, 63, 2, 63, {}, {}},
    {"usi2", 0, 63, 2, 63, {}, {}},
    // The karateka: head on row 0, feet on row 63; toes at 49, fist at 63.
    {"hito1", 5, 49, 0, 63, {}, {}},
    {"hito2", {}, 63, 0, 63, {}, {}},
    {"hito3", 8, 48, 0, 63, {}, {}},
    // The spark and the star (the star is shown from row 20 down).
    {"hito7", {}, {}, {}, {}, 19, 20},
    {"hito8", {}, {}, 20, 46, 27, 27},
};

class FigureExtent : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(FigureExtent, MatchesTheLayout) {
    const ExtentCase& c = GetParam();
    PictureRef p = DecodeFramePicture(c.name);
    const Box b = FigureBox(*p);
    if (c.x0) {
        EXPECT_EQ(b.x0, *c.x0);
    }
    if (c.x1) {
        EXPECT_EQ(b.x1, *c.x1);
    }
    if (c.y0) {
        EXPECT_EQ(b.y0, *c.y0);
    }
    if (c.y1) {
        EXPECT_EQ(b.y1, *c.y1);
    }
    if (c.width) {
        EXPECT_EQ(b.width(), *c.width);
    }
    if (c.height) {
        EXPECT_EQ(b.height(), *c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FigureExtent, ::testing::ValuesIn(kExtents),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------- the bull

class UprightBull : public ::testing::TestWithParam<const char*> {};

TEST_P(UprightBull, SnoutFillsColumnZeroFromRow29To45) {
    PictureRef p = DecodeFramePicture(GetParam());
    for (int y = 0; y < kSize; ++y) {
        EXPECT_EQ(IsFigure(*p, 0, y), y >= 29 && y <= 45) << "row " << y;
    }
}

TEST_P(UprightBull, FacesLeftWithEyeNostrilAndForwardHornAtTheHead) {
    PictureRef p = DecodeFramePicture(GetParam());
    const Box eye = ColourBox(*p, kWhite);
    const Box nostril = ColourBox(*p, kOlive);
    const Box horn = ColourBox(*p, kGold);
    ASSERT_FALSE(eye.empty() || nostril.empty() || horn.empty());
    // The eye and nostril are in the head at the left, the nostril at the snout.
    EXPECT_LT(eye.x1, 24);
    EXPECT_LT(nostril.x1, 10);
    EXPECT_GT(nostril.y0, eye.y0);
    // The horn rises above the head, from the crown.
    EXPECT_LT(horn.y0, 8);
    EXPECT_LT(horn.y1, 30);
    EXPECT_LT(horn.x1, 32);
    // Its tip bends forward: the horn's front-most pixel lies above its base
    // and ahead of every pixel of the base row.
    int tip_y = -1;
    for (int y = horn.y0; y <= horn.y1 && tip_y < 0; ++y) {
        if (RgbAt(*p, horn.x0, y) == kGold) tip_y = y;
    }
    EXPECT_LT(tip_y, horn.cy());
    for (int x = 0; x < kSize; ++x) {
        if (RgbAt(*p, x, horn.y1) == kGold) {
            EXPECT_GT(x, horn.x0);
        }
    }
    // The body is brown and fills the middle of the picture.
    EXPECT_EQ(RgbAt(*p, 40, 35), kBrown);
}

INSTANTIATE_TEST_SUITE_P(Frames, UprightBull, ::testing::Values("usi1", "usi2"),
                         [](const auto& tc) { return std::string(tc.param); });

struct StrideCase {
    const char* name;
    int front_lowest;  // lowest row of the front leg (left half)
    int back_lowest;   // lowest row of the back leg (right half)
};

void PrintTo(const StrideCase& c, std::ostream* os) { *os << c.name; }

class BullStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(BullStride, OneHoofPlantedTheOtherFiveRowsUp) {
    const StrideCase& c = GetParam();
    PictureRef p = DecodeFramePicture(c.name);
    auto lowest = [&](int x0, int x1, Rgb only, bool any) {
        int low = -1;
        for (int y = 0; y < kSize; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (any ? IsFigure(*p, x, y) : RgbAt(*p, x, y) == only) low = y;
            }
        }
        return low;
    };
    EXPECT_EQ(lowest(0, 31, 0, true), c.front_lowest);
    EXPECT_EQ(lowest(32, 63, 0, true), c.back_lowest);
    // Each leg ends in its yellow hoof, sole on that lowest row.
    EXPECT_EQ(lowest(0, 31, kYellow, false), c.front_lowest);
    EXPECT_EQ(lowest(32, 63, kYellow, false), c.back_lowest);
}

INSTANTIATE_TEST_SUITE_P(Frames, BullStride, ::testing::Values(StrideCase{"usi1", 58, 63}, StrideCase{"usi2", 63, 58}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(BullTail, CurlsDifferentlyInTheTwoStrides) {
    PictureRef a = DecodeFramePicture("usi1");
    PictureRef b = DecodeFramePicture("usi2");
    int differ = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 48; x < kSize; ++x) differ += RgbAt(*a, x, y) != RgbAt(*b, x, y);
    }
    EXPECT_GT(differ, 0);
    // Both tails stand out above the rump at the right.
    for (const PictureRef& p : {a, b}) {
        const Box tail = BoxOf(*p, [&](int x, int y) { return x >= 52 && y < 22 && IsFigure(*p, x, y); });
        EXPECT_FALSE(tail.empty());
    }
}

struct TurnCase {
    const char* name;
    int quarters;  // clockwise quarter turns of usi2
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class BullTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(BullTurn, IsUsi2TurnedClockwisePixelForPixel) {
    PictureRef upright = DecodeFramePicture("usi2");
    PictureRef turned = DecodeFramePicture(GetParam().name);
    ASSERT_EQ(turned->width, kSize);
    ASSERT_EQ(turned->height, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Undo the turn one quarter at a time: a clockwise quarter takes
            // (x, y) to (63 - y, x).
            int sx = x, sy = y;
            for (int q = 0; q < GetParam().quarters; ++q) {
                const int ox = sy;
                const int oy = kSize - 1 - sx;
                sx = ox;
                sy = oy;
            }
            ASSERT_EQ(turned->at(x, y), upright->at(sx, sy)) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, BullTurn,
                         ::testing::Values(TurnCase{"usi3", 1}, TurnCase{"usi4", 2}, TurnCase{"usi5", 3}),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct TurnedHeadCase {
    const char* name;
    // Where the head (eye and horn) is: which edge of the picture it faces.
    bool head_top, head_right, head_bottom;
};

void PrintTo(const TurnedHeadCase& c, std::ostream* os) { *os << c.name; }

class TurnedBull : public ::testing::TestWithParam<TurnedHeadCase> {};

TEST_P(TurnedBull, HeadAndHoovesWhereTheTurnPutsThem) {
    const TurnedHeadCase& c = GetParam();
    PictureRef p = DecodeFramePicture(c.name);
    const Box eye = ColourBox(*p, kWhite);
    const Box hooves = ColourBox(*p, kYellow);
    if (c.head_top) {
        EXPECT_LT(eye.y1, 24);     // head at the top
        EXPECT_LT(hooves.x1, 16);  // legs to the left
    }
    if (c.head_right) {
        EXPECT_GT(eye.x0, 40);     // head at the right, upside down
        EXPECT_LT(hooves.y1, 16);  // legs up
    }
    if (c.head_bottom) {
        EXPECT_GT(eye.y0, 40);     // head at the bottom
        EXPECT_GT(hooves.x0, 47);  // legs to the right
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, TurnedBull,
                         ::testing::Values(TurnedHeadCase{"usi3", true, false, false},
                                           TurnedHeadCase{"usi4", false, true, false},
                                           TurnedHeadCase{"usi5", false, false, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------- the karateka standing

class StandingKarateka : public ::testing::TestWithParam<const char*> {};

TEST_P(StandingKarateka, BigBaldHeadOnTopBareFeetOnTheGround) {
    PictureRef p = DecodeFramePicture(GetParam());
    // Row 14 crosses the head at its widest and nothing else.
    const Box across = BoxOf(*p, [&](int x, int y) { return y == 14 && IsFigure(*p, x, y); });
    EXPECT_NEAR(across.width(), 28, 2);
    // Bald: under the rim the top of the head is bare skin.
    for (int y = 1; y <= 4; ++y) {
        const Box row = BoxOf(*p, [&](int x, int yy) { return yy == y && IsFigure(*p, x, yy); });
        for (int x = row.x0 + 2; x <= row.x1 - 2; ++x) EXPECT_EQ(RgbAt(*p, x, y), kSkin) << x << "," << y;
    }
    // Barefoot on the bottom row.
    const Box soles = BoxOf(*p, [&](int x, int y) { return y == 63 && RgbAt(*p, x, y) == kSkin; });
    EXPECT_FALSE(soles.empty());
    // A black belt across the waist, over a white jacket and trousers.
    int longest = 0;
    for (int y = 36; y <= 50; ++y) {
        int run = 0;
        for (int x = 0; x < kSize; ++x) {
            run = RgbAt(*p, x, y) == kBlack ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GE(longest, 14);
    int trousers = 0;
    for (int y = 47; y <= 57; ++y) {
        for (int x = 0; x < kSize; ++x) trousers += RgbAt(*p, x, y) == kWhite;
    }
    EXPECT_GE(trousers, 60);
}

TEST_P(StandingKarateka, FacesRightWithEyesAndMouthOnTheFrontHalf) {
    PictureRef p = DecodeFramePicture(GetParam());
    const Face face = FindFace(*p);
    const double middle = BoxOf(*p, [&](int x, int y) { return y == 14 && IsFigure(*p, x, y); }).cx();
    int eyes = 0;
    int front = 0;
    for (const Component& f : FaceFeatures(face)) {
        if (f.box.y1 > 27) continue;
        if (f.box.cx() > middle) {
            ++front;
            // Eyes: short upright strokes.
            if (f.box.height() > f.box.width() && f.box.height() <= 6) ++eyes;
        }
    }
    EXPECT_EQ(eyes, 2);
    EXPECT_GE(front, 3);  // two eyes and a mouth
}

INSTANTIATE_TEST_SUITE_P(Frames, StandingKarateka, ::testing::Values("hito1", "hito2", "hito3"),
                         [](const auto& tc) { return std::string(tc.param); });

TEST(ReadyFrame, FrontToesAreTheFrontMostPixels) {
    PictureRef p = DecodeFramePicture("hito1");
    for (int y = 0; y < kSize; ++y) {
        if (IsFigure(*p, 49, y)) {
            EXPECT_GE(y, 56) << "row " << y;
        }
    }
}

TEST(PunchFrame, OnlyTheFistsRimReachesColumn63LevelWithTheSnout) {
    PictureRef p = DecodeFramePicture("hito2");
    for (int y = 0; y < kSize; ++y) {
        const bool fist = y >= 30 && y <= 38;
        EXPECT_EQ(IsFigure(*p, 63, y), fist) << "row " << y;
        if (fist) {
            EXPECT_EQ(RgbAt(*p, 63, y), kBlack) << "row " << y;
        }
    }
}

TEST(PunchFrame, TheShoutIsRedInsideTheMouth) {
    PictureRef p = DecodeFramePicture("hito2");
    const Box red = ColourBox(*p, kMouth);
    ASSERT_FALSE(red.empty());
    const Box across = BoxOf(*p, [&](int x, int y) { return y == 14 && IsFigure(*p, x, y); });
    EXPECT_GT(red.x0, across.cx());
    EXPECT_LT(red.y1, 27);
    // Enclosed by the face, not spilling past it.
    bool enclosed = false;
    for (const Component& f : FaceFeatures(FindFace(*p))) {
        if (f.box.x0 <= red.x0 && f.box.x1 >= red.x1 && f.box.y0 <= red.y0 && f.box.y1 >= red.y1) enclosed = true;
    }
    EXPECT_TRUE(enclosed);
}

struct ChestCase {
    const char* name;
    bool open;
};

void PrintTo(const ChestCase& c, std::ostream* os) { *os << c.name; }

class Jacket : public ::testing::TestWithParam<ChestCase> {};

TEST_P(Jacket, OpenOrClosedAtTheChest) {
    PictureRef p = DecodeFramePicture(GetParam().name);
    // Straight down from the chin at the middle of the head.
    const Box across = BoxOf(*p, [&](int x, int y) { return y == 14 && IsFigure(*p, x, y); });
    const int x = static_cast<int>(across.cx());
    int chin = 27;
    while (chin > 0 && RgbAt(*p, x, chin) != kBlack) --chin;
    int skin = 0;
    for (int y = chin + 1; y <= chin + 6; ++y) skin += RgbAt(*p, x, y) == kSkin;
    if (GetParam().open) {
        EXPECT_GE(skin, 3);
    } else {
        EXPECT_EQ(skin, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Jacket, ::testing::Values(ChestCase{"hito1", true}, ChestCase{"hito3", false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------- the fall

struct FallCase {
    const char* name;
    int head;                   // head size across
    double tilt_min, tilt_max;  // degrees from upright, head back to the left
};

void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class Fall : public ::testing::TestWithParam<FallCase> {};

// How far the man leans back: the angle from upright of the line from the
// middle of his head to the middle of his white clothes, positive with the
// head to the left of the body.
double Tilt(const Picture& p, const Box& head) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (RgbAt(p, x, y) != kWhite) continue;
            sx += x;
            sy += y;
            ++n;
        }
    }
    if (n == 0) return 0.0;
    return std::atan2(sx / n - head.cx(), sy / n - head.cy()) * 180.0 / 3.14159265358979;
}

TEST_P(Fall, SmallerHeadTippedBackToTheLeft) {
    const FallCase& c = GetParam();
    PictureRef p = DecodeFramePicture(c.name);
    const Box head = FindFace(*p).skin.box;
    // The rim adds a pixel on either side of the skin.
    EXPECT_NEAR(std::max(head.width(), head.height()) + 2, c.head, 2);
    EXPECT_NEAR(head.width(), head.height(), 1);  // still round
    const double tilt = Tilt(*p, head);
    EXPECT_GE(tilt, c.tilt_min);
    EXPECT_LE(tilt, c.tilt_max);
    // Still the karateka: white clothes, black rims and belt.
    const std::set<Rgb> used = Colours(*p);
    EXPECT_TRUE(used.count(kWhite));
    EXPECT_TRUE(used.count(kBlack));
}

INSTANTIATE_TEST_SUITE_P(Frames, Fall,
                         ::testing::Values(FallCase{"hito4", 23, 20.0, 50.0}, FallCase{"hito5", 15, 35.0, 65.0},
                                           FallCase{"hito6", 11, 70.0, 110.0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(Fall, StandingManIsUpright) {
    for (const char* name : {"hito1", "hito2", "hito3"}) {
        PictureRef p = DecodeFramePicture(name);
        EXPECT_NEAR(Tilt(*p, FindFace(*p).skin.box), 0.0, 10.0) << name;
    }
}

TEST(Fall, ShrinksFrameByFrame) {
    int previous = kSize * kSize + 1;
    for (const char* name : {"hito1", "hito4", "hito5", "hito6"}) {
        PictureRef p = DecodeFramePicture(name);
        const Box b = FigureBox(*p);
        EXPECT_LT(b.width() * b.height(), previous) << name;
        previous = b.width() * b.height();
    }
}

// ---------------------------------------------------------------- spark and star

struct FlashCase {
    const char* name;
    double cx, cy;  // where its middle should be, give or take
    double slack;
    bool symmetric;
};

void PrintTo(const FlashCase& c, std::ostream* os) { *os << c.name; }

class Flash : public ::testing::TestWithParam<FlashCase> {};

TEST_P(Flash, FourYellowPointsAroundTheMiddle) {
    const FlashCase& c = GetParam();
    PictureRef p = DecodeFramePicture(c.name);
    const Box b = FigureBox(*p);
    EXPECT_NEAR(b.cx(), c.cx, c.slack);
    EXPECT_NEAR(b.cy(), c.cy, c.slack);
    EXPECT_EQ(RgbAt(*p, static_cast<int>(b.cx()), static_cast<int>(b.cy())), kYellow);
    // Each edge of its box is touched only by the tip of a point.
    auto count = [&](const PixelTest& on) {
        int n = 0;
        for (int y = b.y0; y <= b.y1; ++y) {
            for (int x = b.x0; x <= b.x1; ++x) n += on(x, y) && IsFigure(*p, x, y);
        }
        return n;
    };
    EXPECT_LE(count([&](int, int y) { return y == b.y0; }), 3);
    EXPECT_LE(count([&](int, int y) { return y == b.y1; }), 3);
    EXPECT_LE(count([&](int x, int) { return x == b.x0; }), 3);
    EXPECT_LE(count([&](int x, int) { return x == b.x1; }), 3);
    // And between the points it is hollowed in: the corners of its box are bare.
    EXPECT_FALSE(IsFigure(*p, b.x0 + 2, b.y0 + 2));
    EXPECT_FALSE(IsFigure(*p, b.x1 - 2, b.y0 + 2));
    EXPECT_FALSE(IsFigure(*p, b.x0 + 2, b.y1 - 2));
    EXPECT_FALSE(IsFigure(*p, b.x1 - 2, b.y1 - 2));
    if (c.symmetric) {
        for (int y = b.y0; y <= b.y1; ++y) {
            for (int x = b.x0; x <= b.x1; ++x) {
                ASSERT_EQ(p->at(x, y), p->at(b.x0 + b.x1 - x, y)) << x << "," << y;
                ASSERT_EQ(p->at(x, y), p->at(x, b.y0 + b.y1 - y)) << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Flash,
                         ::testing::Values(FlashCase{"hito7", 31.5, 31.5, 4.0, false},
                                           FlashCase{"hito8", 31.5, 33.0, 2.0, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------- the icon

TEST(Icon, ThirtyTwoSquareWithAClearBackgroundAndSixteenColours) {
    PictureRef p = DecodeIconPicture();
    ASSERT_EQ(p->width, 32);
    ASSERT_EQ(p->height, 32);
    const std::set<Rgb> vga = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                               0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const unsigned a = AlphaAt(*p, x, y);
            ASSERT_TRUE(a == 0 || a == 255) << x << "," << y;
            if (a == 255) {
                EXPECT_TRUE(vga.count(RgbAt(*p, x, y))) << x << "," << y;
            }
        }
    }
    for (auto [x, y] : {std::pair{31, 0}, std::pair{0, 31}, std::pair{31, 31}}) {
        EXPECT_EQ(AlphaAt(*p, x, y), 0u) << "corner " << x << "," << y;
    }
}

TEST(Icon, AMaroonBullFacingLeftFillingTheSquare) {
    PictureRef p = DecodeIconPicture();
    auto opaque = [&](int x, int y) { return AlphaAt(*p, x, y) == 255; };
    auto is = [&](Rgb c) { return [&, c](int x, int y) { return opaque(x, y) && RgbAt(*p, x, y) == c; }; };
    const Box all = BoxOf(*p, opaque);
    EXPECT_GE(all.width(), 28);
    EXPECT_GE(all.height(), 28);
    // Maroon hide is most of it.
    std::vector<std::pair<int, Rgb>> counts;
    for (Rgb c : {kBlack, kMaroon, kYellow, kWhite, kIconOlive}) {
        counts.push_back({static_cast<int>(std::count_if(p->pixels.begin(), p->pixels.end(),
                                                         [&](std::uint32_t px) {
                                                             return (px >> 24) == 255 && (px & 0xFFFFFFu) == c;
                                                         })),
                          c});
    }
    EXPECT_EQ(std::max_element(counts.begin(), counts.end())->second, kMaroon);
    // Eye and nostril at the head on the left, the nostril at the snout.
    const Box eye = BoxOf(*p, is(kWhite));
    const Box nostril = BoxOf(*p, is(kIconOlive));
    ASSERT_FALSE(eye.empty() || nostril.empty());
    EXPECT_LT(eye.x1, 14);
    EXPECT_LT(nostril.x1, 6);
    // The eye is ringed in black.
    for (int y = eye.y0; y <= eye.y1; ++y) {
        for (int x = eye.x0; x <= eye.x1; ++x) {
            if (!is(kWhite)(x, y)) continue;
            for (auto [nx, ny] : {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}}) {
                const Rgb n = RgbAt(*p, nx, ny);
                EXPECT_TRUE(n == kWhite || n == kBlack) << nx << "," << ny;
            }
        }
    }
    // Yellow: the horn above the head, and hooves on the legs below, the
    // front one on the bottom edge.
    const Box top_yellow = BoxOf(*p, [&](int x, int y) { return y < 10 && is(kYellow)(x, y); });
    EXPECT_FALSE(top_yellow.empty());
    EXPECT_LT(top_yellow.x1, 14);
    const Box bottom_yellow = BoxOf(*p, [&](int x, int y) { return y > 24 && is(kYellow)(x, y); });
    EXPECT_LT(bottom_yellow.x0, 16);
    EXPECT_GT(bottom_yellow.x1, 16);
    const Box bottom_row = BoxOf(*p, [&](int x, int y) { return y == 31 && opaque(x, y); });
    EXPECT_FALSE(bottom_row.empty());
    EXPECT_LT(bottom_row.x1, 16);
    // A tail at the upper right.
    EXPECT_FALSE(BoxOf(*p, [&](int x, int y) { return x >= 25 && y < 5 && is(kMaroon)(x, y); }).empty());
}

// ---------------------------------------------------------------- the decoder

// The form's frame images and the frame pictures built in are one set: each
// frame image finds the picture named after it, and each picture is held by
// one frame image.
TEST(Decoder, EveryFrameImageHoldsOneOfTheFramesBuiltIn) {
    std::multiset<std::string> held;
    for (const ImageDescription& image : Form1Description().images) {
        if (!image.frame) continue;
        held.insert(FramePictureName(image));
        EXPECT_NO_THROW(DecodeFramePicture(FramePictureName(image))) << FramePictureName(image);
    }
    const auto names = FrameNames();
    EXPECT_EQ(held, std::multiset<std::string>(names.begin(), names.end()));
}

class UnknownFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownFrame, IsRefused) {
    EXPECT_THROW(DecodeFramePicture(GetParam()), std::invalid_argument);
    EXPECT_THROW(FramePictureSize(GetParam()), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Names, UnknownFrame,
                         ::testing::Values("", "usi0", "usi6", "hito0", "hito9", "icon", "USI1", "usi1.png", "usi 1",
                                           "hito10"));

struct BadPng {
    const char* label;
    std::vector<unsigned char> bytes;
};

void PrintTo(const BadPng& c, std::ostream* os) { *os << c.label; }

class BrokenData : public ::testing::TestWithParam<BadPng> {};

TEST_P(BrokenData, DoesNotDecode) { EXPECT_THROW(DecodePngPicture(GetParam().bytes), std::runtime_error); }

INSTANTIATE_TEST_SUITE_P(
    Decoder, BrokenData,
    ::testing::Values(BadPng{"empty", {}}, BadPng{"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}},
                      BadPng{"signature_only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
                      BadPng{"cut_in_header",
                             {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0}}),
    [](const auto& tc) { return std::string(tc.param.label); });

TEST(Decoder, EveryCallGivesItsOwnPicture) {
    PictureRef a = DecodeFramePicture("usi1");
    PictureRef b = DecodeFramePicture("usi1");
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->pixels, b->pixels);
    EXPECT_NE(DecodeFramePicture("usi2")->pixels, a->pixels);
}

}  // namespace
}  // namespace torvane
