// GL state, callback registration and the per-vertex lighting program.
#pragma once

extern const char* const vertexShaderSource;
extern const char* const fragmentShaderSource;

// Once, right after the window exists and before any geometry is built.
void initGL();

// Once, after every layer's geometry is built; sets lightingProgram.
void setupShaders();
