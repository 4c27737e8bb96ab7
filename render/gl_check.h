// A check of the GL error flags after GL calls, for finding a faulty call
// while developing: in Debug builds VEMO_GL_CHECK names the call and its
// place for each error raised; other builds compile it away, so the drawing
// of a release build never waits on the driver for it.
#pragma once

// Reads every raised GL error flag and emits one line for each, naming the
// call that came before it and its place in the source. Returns how many
// there were. Needs a current GL context.
int reportGLErrors(const char* call, const char* file, int line);

#ifdef NDEBUG
#define VEMO_GL_CHECK(call) ((void)0)
#else
#define VEMO_GL_CHECK(call) ((void)reportGLErrors(call, __FILE__, __LINE__))
#endif
