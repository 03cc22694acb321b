// This emscripten declares getrandom() but does not provide it; getentropy() (the browser's
// crypto.getRandomValues) does the work, at most 256 bytes a call as getentropy allows.
#include <unistd.h>

#include <algorithm>
#include <cstddef>

extern "C" ssize_t getrandom(void* buf, size_t len, unsigned) {
  size_t n = std::min<size_t>(len, 256);
  return getentropy(buf, n) == 0 ? ssize_t(n) : -1;
}
