// SPDX-License-Identifier: MIT
#include "platform/xkb/keys.h"

#include <linux/input-event-codes.h>

#include <array>
#include <utility>

namespace torvane {
namespace {

// Turns xkb keysyms and Linux input codes into key codes, ASCII characters and key places.
// KeyCodeFor asks three lookups in turn, by the keysym's name, by the character it types and by
// the key's position, and the first answer wins. KeyPlaceForInputCode takes no keysym, so its
// result stays the same whatever the keyboard layout. Nothing here keeps state between calls: the
// tables are constants and each result depends on the arguments alone.
std::optional<keys::Code> FromName(xkb_keysym_t sym) {
    // Counts on the codes of a run being consecutive, as its keysyms are: XKB_KEY_F5 is 4 past
    // XKB_KEY_F1 and gives kF1 + 4.
    const auto from = [](keys::Code first, xkb_keysym_t offset) {
        return static_cast<keys::Code>(first + static_cast<keys::Code>(offset));
    };
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24) return from(keys::kF1, sym - XKB_KEY_F1);
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return from(keys::kNumpad0, sym - XKB_KEY_KP_0);
    switch (sym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return keys::kEnter;
    case XKB_KEY_BackSpace: return keys::kBackspace;
    case XKB_KEY_Tab:
    // Shift with Tab commonly arrives as this keysym, not as Tab.
    case XKB_KEY_ISO_Left_Tab: return keys::kTab;
    case XKB_KEY_Clear:
    case XKB_KEY_KP_Begin: return keys::kClear;
    case XKB_KEY_Shift_L:
    // Left and right give one code here; KeyPlaceForInputCode still tells them apart, 0xE1 from
    // 0xE5.
    case XKB_KEY_Shift_R: return keys::kShift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return keys::kControl;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_R:
    // AltGr on layouts that have a third level.
    case XKB_KEY_ISO_Level3_Shift: return keys::kAlt;
    case XKB_KEY_Pause: return keys::kPause;
    case XKB_KEY_Caps_Lock: return keys::kCapsLock;
    case XKB_KEY_Escape: return keys::kEscape;
    case XKB_KEY_space: return keys::kSpace;
    case XKB_KEY_Prior: return keys::kPageUp;
    case XKB_KEY_Next: return keys::kPageDown;
    case XKB_KEY_End: return keys::kEnd;
    case XKB_KEY_Home: return keys::kHome;
    case XKB_KEY_Left: return keys::kLeft;
    case XKB_KEY_Up: return keys::kUp;
    case XKB_KEY_Right: return keys::kRight;
    case XKB_KEY_Down: return keys::kDown;
    case XKB_KEY_Select: return keys::kSelect;
    case XKB_KEY_Execute: return keys::kExecute;
    case XKB_KEY_Print: return keys::kPrintScreen;
    case XKB_KEY_Insert: return keys::kInsert;
    case XKB_KEY_Delete: return keys::kDelete;
    case XKB_KEY_Help: return keys::kHelp;
    case XKB_KEY_Super_L: return keys::kLeftWindows;
    case XKB_KEY_Super_R: return keys::kRightWindows;
    case XKB_KEY_Menu: return keys::kApplication;
    case XKB_KEY_KP_Multiply: return keys::kMultiply;
    case XKB_KEY_KP_Add: return keys::kAdd;
    case XKB_KEY_KP_Subtract: return keys::kSubtract;
    case XKB_KEY_KP_Decimal:
    case XKB_KEY_KP_Separator: return keys::kDecimal;
    case XKB_KEY_KP_Divide: return keys::kDivide;
    case XKB_KEY_Num_Lock: return keys::kNumLock;
    case XKB_KEY_Scroll_Lock: return keys::kScrollLock;
    // No name is no failure yet: KeyCodeFor goes on to the character.
    default: return std::nullopt;
    }
}

// Any other key by the character it types: the letters and digits, and the
// punctuation of a US keyboard.
std::optional<keys::Code> FromCharacter(xkb_keysym_t sym) {
    // Letters come back in lower case, so one range covers both cases: 'Q' arrives as 'q', 16
    // after 'a', and gives kA + 16. A 0 for no character matches nothing below.
    const std::uint32_t ch = AsciiForKeysym(sym);
    if (ch >= 'a' && ch <= 'z') return static_cast<keys::Code>(keys::kA + (ch - 'a'));
    if (ch >= '0' && ch <= '9') return static_cast<keys::Code>(keys::k0 + (ch - '0'));
    switch (ch) {
    // XKB_KEY_space was already taken by name; this catches the other spaces, such as
    // XKB_KEY_KP_Space.
    case ' ': return keys::kSpace;
    case ';': return keys::kSemicolon;
    case '=': return keys::kEquals;
    case ',': return keys::kComma;
    case '-': return keys::kMinus;
    case '.': return keys::kPeriod;
    case '/': return keys::kSlash;
    case '`': return keys::kBackquote;
    case '[': return keys::kLeftBracket;
    case '\\': return keys::kBackslash;
    case ']': return keys::kRightBracket;
    case '\'': return keys::kQuote;
    // Shifted signs such as '!' end here and are left to the key's position.
    default: return std::nullopt;
    }
}

// The letter and digit keys of a US keyboard, by their input codes.
std::optional<keys::Code> FromPosition(std::uint32_t code) {
    // The label is cast straight to a key code, so the codes of letters and digits must equal
    // their upper-case ASCII. Pairs are needed because input codes follow the keyboard's rows, not
    // the alphabet: KEY_Q is 16 and KEY_A is 30.
    static constexpr std::array<std::pair<std::uint32_t, char>, 36> kPositions{{
        {KEY_A, 'A'}, {KEY_B, 'B'}, {KEY_C, 'C'}, {KEY_D, 'D'}, {KEY_E, 'E'}, {KEY_F, 'F'}, {KEY_G, 'G'}, {KEY_H, 'H'},
        {KEY_I, 'I'}, {KEY_J, 'J'}, {KEY_K, 'K'}, {KEY_L, 'L'}, {KEY_M, 'M'}, {KEY_N, 'N'}, {KEY_O, 'O'}, {KEY_P, 'P'},
        {KEY_Q, 'Q'}, {KEY_R, 'R'}, {KEY_S, 'S'}, {KEY_T, 'T'}, {KEY_U, 'U'}, {KEY_V, 'V'}, {KEY_W, 'W'}, {KEY_X, 'X'},
        {KEY_Y, 'Y'}, {KEY_Z, 'Z'}, {KEY_1, '1'}, {KEY_2, '2'}, {KEY_3, '3'}, {KEY_4, '4'}, {KEY_5, '5'}, {KEY_6, '6'},
        {KEY_7, '7'}, {KEY_8, '8'}, {KEY_9, '9'}, {KEY_0, '0'},
    }};
    for (const auto& [input, label] : kPositions)
        if (input == code) return static_cast<keys::Code>(label);
    return std::nullopt;
}

}  // namespace

// Gives 0 when the keysym types no ASCII character, and letters always in lower case. Keypad
// keysyms hold their character in the low seven bits: XKB_KEY_KP_7 is 0xFFB7, and masked with 0x7F
// it is 0x37, '7'.
std::uint32_t AsciiForKeysym(xkb_keysym_t sym) {
    // The keypad's keys type what they show, and four keysyms of the
    // technical and publishing sets are ASCII's.
    if ((sym >= XKB_KEY_KP_Multiply && sym <= XKB_KEY_KP_9) || sym == XKB_KEY_KP_Equal) return sym & 0x7F;
    switch (sym) {
    // Its low seven bits are 0, so the mask above could not give the space.
    case XKB_KEY_KP_Space: return ' ';
    case XKB_KEY_decimalpoint: return '.';
    case XKB_KEY_leftcaret: return '<';
    case XKB_KEY_rightcaret: return '>';
    case XKB_KEY_underbar: return '_';
    default: break;
    }
    // Unicode's own keysyms: the code point plus 0x1000000.
    if (sym >= 0x1000000u + 0x20 && sym <= 0x1000000u + 0x7E) sym -= 0x1000000u;
    // Must follow the Unicode step, which brings 0x1000041 down to 0x41; tested earlier, it would
    // be refused as too large.
    if (sym < 0x20 || sym > 0x7E) return 0;
    // ASCII's keysyms are its characters.
    if (sym >= 'A' && sym <= 'Z') return sym - 'A' + 'a';
    return sym;
}

// Empty when all three lookups fail. On a Cyrillic layout the key at KEY_A has neither a name nor
// an ASCII character here, so its position gives 'A'.
std::optional<keys::Code> KeyCodeFor(xkb_keysym_t sym, std::uint32_t input_code) {
    // Names go first to keep the keypad apart: XKB_KEY_KP_5 also types '5', and by character it
    // would become the top row's digit.
    if (auto code = FromName(sym)) return code;
    if (auto code = FromCharacter(sym)) return code;
    return FromPosition(input_code);
}

// Returns 0 for a key in none of the tables; no listed key has that place, as the lowest is 0x04.
KeyPlace KeyPlaceForInputCode(std::uint32_t input_code) {
    // Linux's input codes in the order of a PC keyboard's rows, and the USB
    // usage of each.
    struct Pair {
        std::uint16_t input;
        KeyPlace place;
    };
    // F11 and F12 are listed singly because their input codes do not follow F10's, though their
    // usages do.
    static constexpr Pair kPlaces[] = {
        {KEY_ESC, 0x29},       {KEY_MINUS, 0x2D},      {KEY_EQUAL, 0x2E},      {KEY_BACKSPACE, 0x2A},
        {KEY_TAB, 0x2B},       {KEY_LEFTBRACE, 0x2F},  {KEY_RIGHTBRACE, 0x30}, {KEY_ENTER, 0x28},
        {KEY_LEFTCTRL, 0xE0},  {KEY_SEMICOLON, 0x33},  {KEY_APOSTROPHE, 0x34}, {KEY_GRAVE, 0x35},
        {KEY_LEFTSHIFT, 0xE1}, {KEY_BACKSLASH, 0x31},  {KEY_COMMA, 0x36},      {KEY_DOT, 0x37},
        {KEY_SLASH, 0x38},     {KEY_RIGHTSHIFT, 0xE5}, {KEY_KPASTERISK, 0x55}, {KEY_LEFTALT, 0xE2},
        {KEY_SPACE, 0x2C},     {KEY_CAPSLOCK, 0x39},   {KEY_NUMLOCK, 0x53},    {KEY_SCROLLLOCK, 0x47},
        {KEY_KP7, 0x5F},       {KEY_KP8, 0x60},        {KEY_KP9, 0x61},        {KEY_KPMINUS, 0x56},
        {KEY_KP4, 0x5C},       {KEY_KP5, 0x5D},        {KEY_KP6, 0x5E},        {KEY_KPPLUS, 0x57},
        {KEY_KP1, 0x59},       {KEY_KP2, 0x5A},        {KEY_KP3, 0x5B},        {KEY_KP0, 0x62},
        {KEY_KPDOT, 0x63},     {KEY_102ND, 0x64},      {KEY_F11, 0x44},        {KEY_F12, 0x45},
        {KEY_KPENTER, 0x58},   {KEY_RIGHTCTRL, 0xE4},  {KEY_KPSLASH, 0x54},    {KEY_SYSRQ, 0x46},
        {KEY_RIGHTALT, 0xE6},  {KEY_HOME, 0x4A},       {KEY_UP, 0x52},         {KEY_PAGEUP, 0x4B},
        {KEY_LEFT, 0x50},      {KEY_RIGHT, 0x4F},      {KEY_END, 0x4D},        {KEY_DOWN, 0x51},
        {KEY_PAGEDOWN, 0x4E},  {KEY_INSERT, 0x49},     {KEY_DELETE, 0x4C},     {KEY_PAUSE, 0x48},
        {KEY_LEFTMETA, 0xE3},  {KEY_RIGHTMETA, 0xE7},  {KEY_COMPOSE, 0x65},
    };
    // The letters by their rows, the digits and F1 to F10 in runs.
    static constexpr std::uint16_t kLetters[26] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                                   KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                                   KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
    // USB usages run alphabetically from 0x04, so the index in kLetters is the offset: KEY_C is at
    // 2 and gives 0x06.
    for (int i = 0; i < 26; ++i)
        if (kLetters[i] == input_code) return static_cast<KeyPlace>(0x04 + i);
    // Both numberings put 0 after 9, so one run covers all ten: KEY_0 is 9 past KEY_1 and gives
    // 0x27.
    if (input_code >= KEY_1 && input_code <= KEY_0) return static_cast<KeyPlace>(0x1E + (input_code - KEY_1));
    if (input_code >= KEY_F1 && input_code <= KEY_F10) return static_cast<KeyPlace>(0x3A + (input_code - KEY_F1));
    for (const Pair& p : kPlaces)
        if (p.input == input_code) return p.place;
    return 0;
}

}  // namespace torvane
