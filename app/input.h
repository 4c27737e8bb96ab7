// The window's callbacks: keys, mouse, reshape and display. They reach the
// viewer's context through the window's user data pointer.
#pragma once

#include "model/context.h"

// Registers every callback for the current window and hands it the context,
// which must outlive the window.
void registerWindowCallbacks(ViewerContext& ctx);

// The callbacks, by their key and mouse semantics.
void keyboard(unsigned char key, int x, int y);
void specialKey(int key, int x, int y);
void mouseButton(int button, int state, int x, int y);
void mouseMotion(int x, int y);
void reshape(int width, int height);
void display();
