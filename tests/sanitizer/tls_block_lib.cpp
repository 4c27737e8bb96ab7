// A library with thread-local storage of its own: loaded with dlopen, its
// block for each thread is allocated on the heap when first touched.
thread_local char block[20] = {1};

extern "C" char* touchBlock() { return block; }
