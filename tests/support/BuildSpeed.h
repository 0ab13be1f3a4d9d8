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

// How much longer the program may take on a machine loaded to twice its cores (the suite must
// pass there): a bound on how long it holds its event loop or answers a close is multiplied by
// it. Such a bound catches a step that walks on for seconds; the idle machine's figure is what
// the case prints and what the benchmarks measure.
inline constexpr int kBusyMachine = 3;
