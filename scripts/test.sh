#!/usr/bin/env bash
# Checks the code's style, builds the project and runs the whole test suite: a plain build
# (warnings are errors), then the suite again under AddressSanitizer + UndefinedBehaviorSanitizer,
# then the suite once more under ThreadSanitizer.
#   --quick   the plain build and its suite only (the inner loop; CI runs all three)
set -euo pipefail
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# The code's style (.clang-format): a source that clang-format would change stops the run here,
# before the builds.
find stage app host tests bench tools \( -name '*.h' -o -name '*.cpp' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREL_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j"$jobs"
[ "$quick" = 1 ] && exit 0

# The sanitizer builds leave out what no test of theirs runs: the benchmarks and the tools.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=address,undefined -DTAVREL_BENCH=OFF -DTAVREL_TOOLS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j"$jobs"

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=thread -DTAVREL_BENCH=OFF -DTAVREL_TOOLS=OFF >/dev/null
cmake --build build-tsan -j"$jobs"
# Mesa's software GL draws on worker threads that the thread checker cannot see into (its
# library is not instrumented): one thread keeps its locking where the checker sees it.
# SDL is not built with the checker either: its reports are left out (tests/support/tsan.supp).
LP_NUM_THREADS=0 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan.supp \
  ctest --test-dir build-tsan --output-on-failure --no-tests=error -j"$jobs"
