#ifndef VOKT_ASSERT_H
#define VOKT_ASSERT_H

// Consistency check of the core library: always on, also with NDEBUG.
// On failure it prints the expression text, the source file and the line, then aborts.
#define VOKT_ASSERT(expr) ((expr) ? static_cast<void>(0) : vokt_assert_fail(#expr, __FILE__, __LINE__))

[[noreturn]] void vokt_assert_fail(const char* expr, const char* file, int line);

#endif
