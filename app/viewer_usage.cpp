/*
 * Answers the viewer's three information arguments with text, and answers any other argument with
 * nothing, so the caller treats it as a scene file. The key list comes from keyTableText, which
 * --help and --list-keys share.
 */
#include "app/viewer_usage.h"

#include "app/key_table.h"

static std::string usageText() {
    // Usage lines, then the key table, then the mouse note.
    return "usage: vemo-viewer SCENE\n"
           "       vemo-viewer --help | --version | --list-keys\n"
           "\n"
           "Opens a window over the layers the scene file SCENE names (grids, meshes,\n"
           "vector layers, vector fields, result folders; see README.md) and flies\n"
           "over them with the keys and the mouse.\n"
           "\n"
           "  --help       this text\n"
           "  --version    the program's version\n"
           "  --list-keys  the keys alone\n"
           "\n"
           "keys:\n" +
           keyTableText() +
           "\n"
           "Drag with the right mouse button to turn the view (left/right: heading,\n"
           "up/down: pitch).\n";
}

std::optional<std::string> commandLineAnswer(const std::string& argument) {
    if (argument == "--help") return usageText();
    if (argument == "--version") return std::string("vemo-viewer 0.1.0\n");
    if (argument == "--list-keys") return keyTableText();
    // Only exact matches count: "--HELP" or "--help=x" come back empty and are taken as scene
    // files.
    return std::nullopt;
}
