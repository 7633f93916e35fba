// Shared by the fuzz targets: the check that stops the run when an invariant fails, and the
// few text properties that several invariants speak of.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "utf8_check.hpp"

// An invariant that does not hold is a finding: libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                    \
  do {                                                                                           \
    if (!(condition)) {                                                                          \
      std::fprintf(stderr, "%s:%d: invariant does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                              \
    }                                                                                            \
  } while (false)

namespace brightpass::fuzz {

using testing::is_valid_utf8;

}  // namespace brightpass::fuzz
