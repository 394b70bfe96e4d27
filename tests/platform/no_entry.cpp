// A shared library without mexFunction.
extern "C" int noEntryHere() { return 0; }
