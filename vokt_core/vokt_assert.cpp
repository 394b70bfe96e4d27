#include "vokt_assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void vokt_assert_fail(const char* expr, const char* file, int line) {
  // Report the path from the library folder on, whatever the build's prefix.
  const char* under = std::strstr(file, "vokt_core/");
  std::fprintf(stderr, "Assertion failed: \"%s\", file %s, line %d\n", expr, under ? under : file, line);
  std::fflush(stderr);
  std::abort();
}
