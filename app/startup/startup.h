// The program's start-up sequence; ends in the GLUT main loop.
#pragma once

int runViewer(int argc, char** argv);
