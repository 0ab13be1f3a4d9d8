#pragma once

// How many times longer this build takes for the same work than a plain build: under
// AddressSanitizer every access is checked and every allocation padded and held back, so that
// the program under test answers several times later. A test's waits on the program are
// multiplied by it: a wait too short for a slow build would fail a correct program.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kBuildSlowdown = 4;
#else
inline constexpr int kBuildSlowdown = 1;
#endif
