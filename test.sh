#!/usr/bin/env bash
# Builds Quorlin and runs every test twice: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer (leaks count as failures).
# Every test has a ctest time limit (see cmake/QuorlinTests.cmake). A test that fails is run once
# more; the ones that passed only then are named as "retried:" at the end, and the last line sums
# both builds: "N passed, N failed".
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh" --test
jobs="$(nproc)"
started=$(date +%s)
passed=0
failed=0
retried=()
still_failing=()

# The numbers of ctest's closing line "NN% tests passed, F tests failed out of T": "F T".
ctest_counts() {
  sed -n 's/.*tests passed, \([0-9][0-9]*\) tests\{0,1\} failed out of \([0-9][0-9]*\).*/\1 \2/p' "$1" | tail -n 1
}

# The names in ctest's list "The following tests FAILED:".
failed_names() {
  sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9][0-9]* - \(.*\) (.*)$/\1/p' "$1"
}

run_suite() {
  local name="$1" dir="$2"; shift 2
  cmake -S "$here" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  local log="$dir/ctest-first.log" relog="$dir/ctest-retry.log"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") 2>&1 | tee "$log" || true
  read -r first_failed total < <(ctest_counts "$log") || { first_failed=1; total=0; }
  local now_failed="$first_failed"
  if [ "$first_failed" -gt 0 ]; then
    # Tests that drive real windows under Xvfb can miss a deadline on a loaded machine: the failed
    # ones run once more, one at a time, and are named either way.
    local names
    names="$(failed_names "$log")"
    echo "== $name: running the $first_failed failed tests once more"
    (cd "$dir" && ctest --output-on-failure --rerun-failed) 2>&1 | tee "$relog" || true
    read -r now_failed _ < <(ctest_counts "$relog") || now_failed="$first_failed"
    local failing
    failing="$(failed_names "$relog")"
    while IFS= read -r t; do
      [ -n "$t" ] || continue
      if grep -qxF -- "$t" <<<"$failing"; then still_failing+=("$name: $t"); else retried+=("$name: $t"); fi
    done <<<"$names"
  fi
  passed=$((passed + total - now_failed))
  failed=$((failed + now_failed))
}

run_suite release "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# intercept_tls_get_addr=0: the leak checker's own thread crashed at exit ("Tracer caught signal 11")
# reading a stale dynamic-TLS range that its __tls_get_addr hook had recorded for the main thread,
# after the image module's libraries were first used there (a viewer that writes a screenshot
# without having loaded a scene). Without the hook it scans the threads' TLS as the loader lays it out.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
run_suite asan "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUORLIN_SANITIZE=ON

# About a minute of the load fuzzer (tests/fuzz) when clang with libFuzzer is there; its corpus is
# kept in build-fuzz/corpus between runs. A finding fails the run and is named; it belongs in
# tests/fuzz/regressions once understood.
run_fuzz() {
  local dir="$here/build-fuzz" seconds="${QUORLIN_FUZZ_SECONDS:-60}"
  if ! command -v clang++ >/dev/null 2>&1 ||
     ! printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' |
       clang++ -x c++ -fsanitize=fuzzer -o /dev/null - >/dev/null 2>&1; then
    echo "== fuzz: clang with libFuzzer is not installed; the load fuzzer is not run"
    return
  fi
  echo "== fuzz: the load fuzzer for $seconds s"
  if ! { cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
           -DCMAKE_CXX_COMPILER=clang++ -DQUORLIN_FUZZ=ON >/dev/null &&
         cmake --build "$dir" -j "$jobs" --target quorlin_load_fuzzer; }; then
    echo "fuzz: the fuzz build failed"
    still_failing+=("fuzz: build")
    failed=$((failed + 1))
    return
  fi
  mkdir -p "$dir/corpus" "$dir/findings"
  local status=0
  (cd "$dir" && ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" ./tests/fuzz/quorlin_load_fuzzer \
     -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
     -dict="$here/tests/fuzz/load.dict" -artifact_prefix="$dir/findings/" corpus "$here/tests/fuzz/seeds") \
     >"$dir/fuzz.log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::number_of_executed_units|ERROR|SUMMARY|Test unit written' "$dir/fuzz.log" || true
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  else
    echo "fuzz: the load fuzzer found a fault (exit $status); see $dir/fuzz.log and $dir/findings/"
    still_failing+=("fuzz: load fuzzer")
    failed=$((failed + 1))
  fi
}
run_fuzz

echo
echo "test command took $(( $(date +%s) - started )) s"
for t in "${retried[@]+"${retried[@]}"}"; do echo "retried (failed, then passed): $t"; done
for t in "${still_failing[@]+"${still_failing[@]}"}"; do echo "failed twice: $t"; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
