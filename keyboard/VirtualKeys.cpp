#include "keyboard/VirtualKeys.h"

#include <Qt>

#include <array>

namespace notara::keyboard {

namespace {

// Virtual-key codes indexed by X11 key code, for the keys of a US keyboard.
constexpr std::array<std::uint8_t, 136> X11Codes = [] {
    std::array<std::uint8_t, 136> t{};
    t[9] = 27;  // Escape
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
    for (int i = 0; i < 10; ++i)
        t[10 + i] = digits[i];
    t[20] = 189; t[21] = 187; t[22] = 8; t[23] = 9;  // - = Backspace Tab
    const char top[] = "QWERTYUIOP";
    for (int i = 0; i < 10; ++i)
        t[24 + i] = static_cast<std::uint8_t>(top[i]);
    t[34] = 219; t[35] = 221; t[36] = 13; t[37] = 17; // [ ] Return Ctrl
    const char home[] = "ASDFGHJKL";
    for (int i = 0; i < 9; ++i)
        t[38 + i] = static_cast<std::uint8_t>(home[i]);
    t[47] = 186; t[48] = 222; t[49] = 192; t[50] = 16; t[51] = 220; // ; ' ` Shift backslash
    const char bottom[] = "ZXCVBNM";
    for (int i = 0; i < 7; ++i)
        t[52 + i] = static_cast<std::uint8_t>(bottom[i]);
    t[59] = 188; t[60] = 190; t[61] = 191; t[62] = 16; // , . / Shift
    t[64] = 18; t[65] = 32; t[66] = 20;                // Alt Space CapsLock
    for (int i = 0; i < 10; ++i)
        t[67 + i] = static_cast<std::uint8_t>(112 + i); // F1 to F10
    t[95] = 122; t[96] = 123;                          // F11 F12
    t[105] = 17; t[108] = 18;                          // right Ctrl, right Alt
    t[110] = 36; t[111] = 38; t[112] = 33; t[113] = 37; t[114] = 39;
    t[115] = 35; t[116] = 40; t[117] = 34; t[118] = 45; t[119] = 46;
    // The keypad has codes of its own whatever Num Lock says, so its digits
    // never play what the digit row plays.
    const std::uint8_t keypad[] = {103, 104, 105, 109, 100, 101, 102, 107, 97, 98, 99, 96, 110}; // 79 to 91
    for (int i = 0; i < 13; ++i)
        t[79 + i] = keypad[i];
    t[63] = 106; t[106] = 111; t[104] = 13; t[129] = 108; // keypad * / Enter and separator
    t[77] = 144; t[78] = 145;                            // Num Lock, Scroll Lock
    t[94] = 226;                                         // the ISO key left of Z
    t[107] = 44; t[127] = 19;                            // Print, Pause
    t[133] = 91; t[134] = 92; t[135] = 93;               // left and right Super, Menu
    return t;
}();

// Num Lock on gives digits, off gives the arrows and pages; both are the
// same physical keys.
int keypadKeyFromQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 96 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Insert: return 96;
    case Qt::Key_End: return 97;
    case Qt::Key_Down: return 98;
    case Qt::Key_PageDown: return 99;
    case Qt::Key_Left: return 100;
    case Qt::Key_Clear: return 101;
    case Qt::Key_Right: return 102;
    case Qt::Key_Home: return 103;
    case Qt::Key_Up: return 104;
    case Qt::Key_PageUp: return 105;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Comma: return 108;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period: case Qt::Key_Delete: return 110;
    case Qt::Key_Slash: return 111;
    case Qt::Key_Enter: return 13;
    default: return 0;
    }
}

} // namespace

int virtualKeyFromX11KeyCode(std::uint32_t keyCode)
{
    return keyCode < X11Codes.size() ? X11Codes[keyCode] : 0;
}

int virtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier)
        return keypadKeyFromQtKey(qtKey);
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Space: return 32;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Pause: return 19;
    case Qt::Key_Super_L: return 91;
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;
    default:
        return qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12 ? 112 + (qtKey - Qt::Key_F1) : 0;
    }
}

} // namespace notara::keyboard
