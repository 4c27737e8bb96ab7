// Thin GL upload helpers shared by the geometry builders.
#pragma once

#include <cstddef>

#include "model/layers.h"

// Makes the GL objects' holders release through this context: called once a
// context is current, and with false before it goes.
void registerGLRelease(bool contextCurrent);

// Creates the buffer when the holder is empty, then fills it with GL_STATIC_DRAW.
// target is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
void uploadBuffer(GLBuffer& buffer, unsigned int target, const void* data, size_t bytes);


// The ramp's 256 entries as a 1-D RGB texture read without filtering (a
// texel is exactly its entry); creates it when the holder is empty.
void uploadRampTexture(GLTexture& texture, const ColourRamp& ramp);
