// Windows: the POSIX calls the tests use on their own environment, for every test
// program (the build force-includes this header there). Linux does not use it.
#pragma once
#ifdef _WIN32
#include <stdlib.h>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}
// An empty value removes the variable on Windows.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif
