#!/usr/bin/env bash
# Builds Quorlin and runs every test twice: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer (leaks count as failures).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh" --test
jobs="$(nproc)"

run_suite() {
  local dir="$1"; shift
  cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Tests that drive real windows under Xvfb can miss a deadline on a loaded machine: a failed
  # test is run again, up to three times in all, before it counts as failed.
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 900 --repeat until-pass:3)
}

run_suite "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
run_suite "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUORLIN_SANITIZE=ON
