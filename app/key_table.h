// The viewer's keys as data: each row names its keys as the user guide's
// key table (docs/guide.md) does, says what they do, and binds each key to
// its action. The window's key callbacks dispatch through it; --help and
// --list-keys print it.
#pragma once

#include <string>
#include <vector>

#include "model/context.h"

// A key as GLUT reports it: a character, or a special key (GLUT_KEY_*), whose
// codes overlap the characters'.
struct KeyPress {
    bool special = false;
    int code = 0;
};

// What a key does to the viewer; (mouseX, mouseY) is the pointer at the press.
using KeyAction = void (*)(ViewerContext& ctx, int mouseX, int mouseY);

struct KeyBinding {
    KeyPress press;
    KeyAction action = nullptr;
};

struct KeyRow {
    std::string keys;  // "q / a", "arrow keys", "Esc"
    std::string help;  // what they do
    std::vector<KeyBinding> bindings;
    // After every key the geometry window follows the camera and the frame is
    // drawn again, except after a key that closes the window.
    bool redraws = true;
};

// Every key of the viewer, in the order the user guide lists them.
const std::vector<KeyRow>& viewerKeys();

// The row binding press and its action, or null for a key the viewer does
// not use.
const KeyRow* findKeyRow(KeyPress press, KeyAction& action);

// The table as text, one row a line: the keys, padded to one column, then
// what they do.
std::string keyTableText();
