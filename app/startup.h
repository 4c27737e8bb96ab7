// The viewer program: banner, window, scene, geometry, main loop.
#pragma once

// Runs the viewer with the program's arguments; returns the exit status.
int runViewer(int argc, char** argv);
