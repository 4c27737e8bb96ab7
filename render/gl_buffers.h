// Thin GL upload helpers shared by the geometry builders.
#pragma once

#include <cstddef>

#include "model/layers.h"

// Creates the buffer when name is 0, then fills it with GL_STATIC_DRAW.
// target is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
void uploadBuffer(GLName& name, unsigned int target, const void* data, size_t bytes);

// Deletes the buffer when it exists and sets name to 0.
void deleteBuffer(GLName& name);

// The ramp's 256 entries as a 1-D RGB texture read without filtering (a
// texel is exactly its entry); creates it when name is 0.
void uploadRampTexture(GLName& name, const ColourRamp& ramp);
void deleteTexture(GLName& name);
