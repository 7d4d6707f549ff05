// What a harness asserts beyond the sanitizers: a broken promise of the code
// under test aborts, so both libFuzzer and the corpus replay report it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kvx::fuzz {

inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

}  // namespace kvx::fuzz
