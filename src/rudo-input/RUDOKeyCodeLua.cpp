// The 101 key-code constants, in the order they are set. They name keys by
// their unshifted character or 256 plus a virtual-key number; the desktop
// keyboard sensor reports SDL scan codes (A is 4, the right arrow 79), which
// agree with these only by chance.
#include "rudo-input/RUDOKeyCode.h"
#include "rudo-lua/object/RUDOLuaFace.h"

RUDO_LUA_FACE(RUDOKeyCode) {
    face.Constants({
        // --- editing, control and arrow keys ---
        /// Key code of the Backspace key (a named code, not the scan code the desktop keyboard reports).
        {"BACKSPACE", 264},
        /// Key code of the Tab key (a named code, not the scan code the desktop keyboard reports).
        {"TAB", 265},
        /// Key code of the Return (Enter) key (a named code, not the scan code the desktop keyboard reports).
        {"RETURN", 269},
        /// Key code of the Shift (either side) key (a named code, not the scan code the desktop keyboard reports).
        {"SHIFT", 272},
        /// Key code of the Control (either side) key (a named code, not the scan code the desktop keyboard reports).
        {"CONTROL", 273},
        /// Key code of the Alt (either side) key (a named code, not the scan code the desktop keyboard reports).
        {"ALT", 274},
        /// Key code of the Pause key (a named code, not the scan code the desktop keyboard reports).
        {"PAUSE", 275},
        /// Key code of the Caps Lock key (a named code, not the scan code the desktop keyboard reports).
        {"CAPS_LOCK", 276},
        /// Key code of the Escape key (a named code, not the scan code the desktop keyboard reports).
        {"ESCAPE", 283},
        /// Key code of the space bar key (a named code, not the scan code the desktop keyboard reports).
        {"SPACE", 32},
        /// Key code of the Page Up key (a named code, not the scan code the desktop keyboard reports).
        {"PAGE_UP", 289},
        /// Key code of the Page Down key (a named code, not the scan code the desktop keyboard reports).
        {"PAGE_DOWN", 290},
        /// Key code of the End key (a named code, not the scan code the desktop keyboard reports).
        {"END", 291},
        /// Key code of the Home key (a named code, not the scan code the desktop keyboard reports).
        {"HOME", 292},
        /// Key code of the left arrow key (a named code, not the scan code the desktop keyboard reports).
        {"LEFT", 293},
        /// Key code of the up arrow key (a named code, not the scan code the desktop keyboard reports).
        {"UP", 294},
        /// Key code of the right arrow key (a named code, not the scan code the desktop keyboard reports).
        {"RIGHT", 295},
        /// Key code of the down arrow key (a named code, not the scan code the desktop keyboard reports).
        {"DOWN", 296},
        /// Key code of the Print Screen key (a named code, not the scan code the desktop keyboard reports).
        {"PRINT_SCREEN", 300},
        /// Key code of the Insert key (a named code, not the scan code the desktop keyboard reports).
        {"INSERT", 301},
        /// Key code of the Delete key (a named code, not the scan code the desktop keyboard reports).
        {"DELETE", 302},
        // --- digits of the main block ---
        /// Key code of the 0 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_0", 48},
        /// Key code of the 1 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_1", 49},
        /// Key code of the 2 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_2", 50},
        /// Key code of the 3 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_3", 51},
        /// Key code of the 4 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_4", 52},
        /// Key code of the 5 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_5", 53},
        /// Key code of the 6 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_6", 54},
        /// Key code of the 7 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_7", 55},
        /// Key code of the 8 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_8", 56},
        /// Key code of the 9 key above the letters (a named code, not the scan code the desktop keyboard reports).
        {"DIGIT_9", 57},
        // --- letters ---
        /// Key code of the A key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"A", 97},
        /// Key code of the B key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"B", 98},
        /// Key code of the C key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"C", 99},
        /// Key code of the D key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"D", 100},
        /// Key code of the E key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"E", 101},
        /// Key code of the F key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"F", 102},
        /// Key code of the G key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"G", 103},
        /// Key code of the H key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"H", 104},
        /// Key code of the I key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"I", 105},
        /// Key code of the J key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"J", 106},
        /// Key code of the K key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"K", 107},
        /// Key code of the L key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"L", 108},
        /// Key code of the M key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"M", 109},
        /// Key code of the N key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"N", 110},
        /// Key code of the O key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"O", 111},
        /// Key code of the P key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"P", 112},
        /// Key code of the Q key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"Q", 113},
        /// Key code of the R key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"R", 114},
        /// Key code of the S key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"S", 115},
        /// Key code of the T key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"T", 116},
        /// Key code of the U key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"U", 117},
        /// Key code of the V key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"V", 118},
        /// Key code of the W key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"W", 119},
        /// Key code of the X key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"X", 120},
        /// Key code of the Y key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"Y", 121},
        /// Key code of the Z key (its lower-case character code) (a named code, not the scan code the desktop keyboard reports).
        {"Z", 122},
        // --- system keys ---
        /// Key code of the system (logo or command) key (a named code, not the scan code the desktop keyboard reports).
        {"GUI", 347},
        /// Key code of the application (menu) key (a named code, not the scan code the desktop keyboard reports).
        {"APPLICATION", 349},
        // --- number pad ---
        /// Key code of the number pad 0 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_0", 352},
        /// Key code of the number pad 1 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_1", 353},
        /// Key code of the number pad 2 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_2", 354},
        /// Key code of the number pad 3 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_3", 355},
        /// Key code of the number pad 4 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_4", 356},
        /// Key code of the number pad 5 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_5", 357},
        /// Key code of the number pad 6 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_6", 358},
        /// Key code of the number pad 7 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_7", 359},
        /// Key code of the number pad 8 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_8", 360},
        /// Key code of the number pad 9 (a named code, not the scan code the desktop keyboard reports).
        {"NUM_9", 361},
        /// Key code of the number pad * key (a named code, not the scan code the desktop keyboard reports).
        {"NUM_MULTIPLY", 362},
        /// Key code of the number pad + key (a named code, not the scan code the desktop keyboard reports).
        {"NUM_PLUS", 363},
        /// Key code of the number pad - key (a named code, not the scan code the desktop keyboard reports).
        {"NUM_MINUS", 365},
        /// Key code of the number pad decimal point key (a named code, not the scan code the desktop keyboard reports).
        {"NUM_DECIMAL", 366},
        /// Key code of the number pad / key (a named code, not the scan code the desktop keyboard reports).
        {"NUM_DIVIDE", 367},
        // --- function keys ---
        /// Key code of the F1 function key (a named code, not the scan code the desktop keyboard reports).
        {"F1", 368},
        /// Key code of the F2 function key (a named code, not the scan code the desktop keyboard reports).
        {"F2", 369},
        /// Key code of the F3 function key (a named code, not the scan code the desktop keyboard reports).
        {"F3", 370},
        /// Key code of the F4 function key (a named code, not the scan code the desktop keyboard reports).
        {"F4", 371},
        /// Key code of the F5 function key (a named code, not the scan code the desktop keyboard reports).
        {"F5", 372},
        /// Key code of the F6 function key (a named code, not the scan code the desktop keyboard reports).
        {"F6", 373},
        /// Key code of the F7 function key (a named code, not the scan code the desktop keyboard reports).
        {"F7", 374},
        /// Key code of the F8 function key (a named code, not the scan code the desktop keyboard reports).
        {"F8", 375},
        /// Key code of the F9 function key (a named code, not the scan code the desktop keyboard reports).
        {"F9", 376},
        /// Key code of the F10 function key (a named code, not the scan code the desktop keyboard reports).
        {"F10", 377},
        /// Key code of the F11 function key (a named code, not the scan code the desktop keyboard reports).
        {"F11", 378},
        /// Key code of the F12 function key (a named code, not the scan code the desktop keyboard reports).
        {"F12", 379},
        // --- locks ---
        /// Key code of the Num Lock key (a named code, not the scan code the desktop keyboard reports).
        {"NUM_LOCK", 400},
        /// Key code of the Scroll Lock key (a named code, not the scan code the desktop keyboard reports).
        {"SCROLL_LOCK", 401},
        // --- punctuation (by its place on a US layout) ---
        /// Key code of the ; (semicolon) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_1", 59},
        /// Key code of the = (equals, + with shift) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_PLUS", 61},
        /// Key code of the , (comma) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_COMMA", 44},
        /// Key code of the - (minus) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_MINUS", 45},
        /// Key code of the . (full stop) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_PERIOD", 46},
        /// Key code of the / (slash) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_2", 47},
        /// Key code of the ` (back quote) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_3", 96},
        /// Key code of the [ (left bracket) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_4", 91},
        /// Key code of the \ (backslash) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_5", 92},
        /// Key code of the ] (right bracket) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_6", 93},
        /// Key code of the ' (quote) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_7", 39},
        /// Key code of the extra punctuation key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_8", 479},
        /// Key code of the extra key beside the left Shift (some layouts) key (a named code, not the scan code the desktop keyboard reports).
        {"OEM_102", 482},
    });
}
