// SPDX-License-Identifier: MIT
// pcf2cpp: turns the printable ASCII glyphs of a monospaced X11 bitmap font
// (an uncompressed PCF file) into a C++ table, so the game carries its text
// font inside the program and reads no font file when it runs.
//
//   pcf2cpp FONT.pcf OUT.cpp SOURCE-NAME
//
// The table has one entry per character from ' ' to '~': the advance and one
// bit mask per pixel row of the character cell (bit x is column x).

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Table types and format bits of the PCF container.
constexpr std::uint32_t kProperties = 1u << 0;
constexpr std::uint32_t kAccelerators = 1u << 1;
constexpr std::uint32_t kMetrics = 1u << 2;
constexpr std::uint32_t kBitmaps = 1u << 3;
constexpr std::uint32_t kEncodings = 1u << 5;
constexpr std::uint32_t kBdfAccelerators = 1u << 8;

constexpr std::uint32_t kGlyphPadMask = 3u;
constexpr std::uint32_t kByteMsbFirst = 1u << 2;
constexpr std::uint32_t kBitMsbFirst = 1u << 3;
constexpr std::uint32_t kScanUnitMask = 3u << 4;
constexpr std::uint32_t kCompressedMetrics = 0x100u;

struct Fail : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& data) : data_(data) {}
    void Seek(std::size_t at) { pos_ = at; }
    std::size_t pos() const { return pos_; }
    void SetMsb(bool msb) { msb_ = msb; }

    std::uint8_t U8() {
        if (pos_ >= data_.size()) throw Fail("the font file ends early");
        return data_[pos_++];
    }
    std::uint32_t U16() {
        const std::uint32_t a = U8(), b = U8();
        return msb_ ? (a << 8 | b) : (b << 8 | a);
    }
    std::int32_t S16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16())); }
    std::uint32_t U32() {
        const std::uint32_t a = U8(), b = U8(), c = U8(), d = U8();
        return msb_ ? (a << 24 | b << 16 | c << 8 | d) : (d << 24 | c << 16 | b << 8 | a);
    }
    // Each table starts with its format word, always least significant byte first.
    std::uint32_t Format(std::size_t at) {
        Seek(at);
        SetMsb(false);
        const std::uint32_t format = U32();
        SetMsb((format & kByteMsbFirst) != 0);
        return format;
    }
    const std::vector<unsigned char>& data() const { return data_; }

private:
    const std::vector<unsigned char>& data_;
    std::size_t pos_ = 0;
    bool msb_ = false;
};

struct Metric {
    int left, right, width, ascent, descent;
};

struct Table {
    std::uint32_t format, size, offset;
};

std::vector<Metric> ReadMetrics(Reader& r, const Table& t) {
    const std::uint32_t format = r.Format(t.offset);
    std::vector<Metric> metrics;
    if (format & kCompressedMetrics) {
        const std::uint32_t count = r.U16();
        for (std::uint32_t i = 0; i < count; ++i) {
            Metric m{};
            m.left = r.U8() - 0x80;
            m.right = r.U8() - 0x80;
            m.width = r.U8() - 0x80;
            m.ascent = r.U8() - 0x80;
            m.descent = r.U8() - 0x80;
            metrics.push_back(m);
        }
    } else {
        const std::uint32_t count = r.U32();
        for (std::uint32_t i = 0; i < count; ++i) {
            Metric m{};
            m.left = r.S16();
            m.right = r.S16();
            m.width = r.S16();
            m.ascent = r.S16();
            m.descent = r.S16();
            r.U16();  // attributes
            metrics.push_back(m);
        }
    }
    return metrics;
}

struct FontMetrics {
    int ascent, descent;
};

FontMetrics ReadAccelerators(Reader& r, const Table& t) {
    r.Format(t.offset);
    for (int i = 0; i < 8; ++i) r.U8();  // the flags
    FontMetrics fm{};
    fm.ascent = static_cast<std::int32_t>(r.U32());
    fm.descent = static_cast<std::int32_t>(r.U32());
    return fm;
}

// The glyph index of each character code 0..255 (nullopt when the font lacks it).
std::vector<std::optional<int>> ReadEncodings(Reader& r, const Table& t) {
    r.Format(t.offset);
    const int min2 = static_cast<int>(r.U16()), max2 = static_cast<int>(r.U16());
    const int min1 = static_cast<int>(r.U16()), max1 = static_cast<int>(r.U16());
    r.U16();  // default char
    std::vector<std::optional<int>> index(256);
    for (int b1 = min1; b1 <= max1; ++b1)
        for (int b2 = min2; b2 <= max2; ++b2) {
            const std::uint32_t g = r.U16();
            if (b1 == 0 && b2 < 256 && g != 0xFFFF) index[b2] = static_cast<int>(g);
        }
    return index;
}

// One glyph's rows as bit masks, bit x for column x of the glyph's ink box.
struct Bitmaps {
    std::uint32_t format;
    std::size_t data_start;
    std::vector<std::uint32_t> offsets;
};

Bitmaps ReadBitmaps(Reader& r, const Table& t) {
    Bitmaps b{};
    b.format = r.Format(t.offset);
    const std::uint32_t count = r.U32();
    for (std::uint32_t i = 0; i < count; ++i) b.offsets.push_back(r.U32());
    for (int i = 0; i < 4; ++i) r.U32();  // the bitmap sizes for each padding
    b.data_start = r.pos();
    return b;
}

bool Bit(const Reader& r, const Bitmaps& b, std::size_t row_start, int x) {
    const std::size_t unit = std::size_t{1} << ((b.format & kScanUnitMask) >> 4);
    std::size_t byte = row_start + static_cast<std::size_t>(x / 8);
    // Bytes are stored in scan units; swap within a unit when the byte order
    // differs from the bit order.
    const bool msb_bytes = (b.format & kByteMsbFirst) != 0;
    const bool msb_bits = (b.format & kBitMsbFirst) != 0;
    if (unit > 1 && msb_bytes != msb_bits) {
        const std::size_t in_unit = (byte - row_start) % unit;
        byte = byte - in_unit + (unit - 1 - in_unit);
    }
    if (byte >= r.data().size()) throw Fail("a glyph lies outside the font file");
    const unsigned value = r.data()[byte];
    const int bit = x % 8;
    return msb_bits ? (value >> (7 - bit)) & 1u : (value >> bit) & 1u;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pcf2cpp FONT.pcf OUT.cpp SOURCE-NAME\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw Fail(std::string("cannot read ") + argv[1]);
        const std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        Reader r(data);
        if (data.size() < 8 || data[0] != 1 || data[1] != 'f' || data[2] != 'c' || data[3] != 'p')
            throw Fail("not an uncompressed PCF font");
        r.Seek(4);
        const std::uint32_t tables = r.U32();
        std::optional<Table> metrics_t, bitmaps_t, encodings_t, accel_t, bdf_accel_t;
        for (std::uint32_t i = 0; i < tables; ++i) {
            const std::uint32_t type = r.U32();
            Table t{};
            t.format = r.U32();
            t.size = r.U32();
            t.offset = r.U32();
            if (type == kMetrics) metrics_t = t;
            if (type == kBitmaps) bitmaps_t = t;
            if (type == kEncodings) encodings_t = t;
            if (type == kAccelerators) accel_t = t;
            if (type == kBdfAccelerators) bdf_accel_t = t;
            (void)kProperties;
        }
        if (!metrics_t || !bitmaps_t || !encodings_t || !(accel_t || bdf_accel_t))
            throw Fail("the font lacks metrics, bitmaps, encodings or accelerators");

        const auto metrics = ReadMetrics(r, *metrics_t);
        const auto encodings = ReadEncodings(r, *encodings_t);
        const FontMetrics fm = ReadAccelerators(r, bdf_accel_t ? *bdf_accel_t : *accel_t);
        const Bitmaps bitmaps = ReadBitmaps(r, *bitmaps_t);
        const std::size_t pad = std::size_t{1} << (bitmaps.format & kGlyphPadMask);
        const int cell_height = fm.ascent + fm.descent;
        if (cell_height <= 0 || cell_height > 32) throw Fail("unexpected cell height");

        int advance = -1;
        std::string rows_text;
        for (int c = 0x20; c <= 0x7E; ++c) {
            if (!encodings[c]) throw Fail("the font has no glyph for character " + std::to_string(c));
            const int g = *encodings[c];
            if (g < 0 || static_cast<std::size_t>(g) >= metrics.size() ||
                static_cast<std::size_t>(g) >= bitmaps.offsets.size())
                throw Fail("bad glyph index");
            const Metric& m = metrics[g];
            if (advance < 0) advance = m.width;
            if (m.width != advance) throw Fail("the font is not monospaced");
            if (advance > 16) throw Fail("glyphs wider than 16 pixels");
            const int w = m.right - m.left, h = m.ascent + m.descent;
            // Rows are whole bytes, padded to the font's glyph padding.
            const std::size_t row_bytes = (static_cast<std::size_t>(w) + 7) / 8;
            const std::size_t stride = (row_bytes + pad - 1) / pad * pad;
            std::uint32_t cell[32] = {};
            for (int y = 0; y < h; ++y) {
                const int cy = fm.ascent - m.ascent + y;
                const std::size_t row_start = bitmaps.data_start + bitmaps.offsets[g] +
                                              static_cast<std::size_t>(y) * stride;
                for (int x = 0; x < w; ++x) {
                    const int cx = m.left + x;
                    if (Bit(r, bitmaps, row_start, x) && cy >= 0 && cy < cell_height && cx >= 0 && cx < advance)
                        cell[cy] |= 1u << cx;
                }
            }
            char line[64];
            rows_text += "    {{";
            for (int y = 0; y < cell_height; ++y) {
                std::snprintf(line, sizeof line, "%s0x%04x", y ? ", " : "", static_cast<unsigned>(cell[y]));
                rows_text += line;
            }
            std::snprintf(line, sizeof line, "}},  // '%s%c'\n", (c == '\\' || c == '\'') ? "\\" : "", c);
            rows_text += line;
        }

        std::ofstream out(argv[2]);
        out << "// Generated by pcf2cpp from " << argv[3] << "; do not edit.\n"
            << "// The glyphs are from the Shinonome fonts, which are in the public domain.\n\n"
            << "#include \"ui/font.h\"\n\n"
            << "namespace torvane::font {\n\n"
            << "static_assert(kCellWidth == " << advance << ", \"ui/font.h disagrees with the font's advance\");\n"
            << "static_assert(kCellHeight == " << cell_height << ", \"ui/font.h disagrees with the font's height\");\n"
            << "static_assert(kAscent == " << fm.ascent << ", \"ui/font.h disagrees with the font's ascent\");\n\n"
            << "const GlyphRows kGlyphs[kGlyphCount] = {\n"
            << rows_text << "};\n\n"
            << "}  // namespace torvane::font\n";
        if (!out) throw Fail(std::string("cannot write ") + argv[2]);
    } catch (const Fail& e) {
        std::cerr << "pcf2cpp: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
