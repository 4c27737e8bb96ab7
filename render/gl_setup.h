// GL state and the per-vertex lighting program, for any current GL context.
#pragma once

extern const char* const vertexShaderSource;
extern const char* const fragmentShaderSource;

// Once, right after the GL context exists and its functions are loaded, before
// any geometry is built: depth test, back-face culling, the viewport and the
// viewer's perspective. Background and shading are the view's (drawFrame).
void initGLState(int windowWidth, int windowHeight);

// Once, after every layer's geometry is built: compiles and links the lighting
// program (printing any non-empty info log) and returns it.
unsigned int setupShaders();

// The lighting program of ramp-coloured grids (a level face keeps its ramp
// colour, slopes show relief); same moment and contract as setupShaders.
// It reads each vertex's ramp coordinate from the vertex attribute
// kRampCoordinateAttribute and the ramp's texture from kRampTextureUnit.
unsigned int setupRampShaders();
// 6: a generic attribute no fixed-function array shares on any driver.
constexpr unsigned int kRampCoordinateAttribute = 6;
constexpr int kRampTextureUnit = 0;
