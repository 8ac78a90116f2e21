#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test
# (the scripted run also under valgrind); builds the Debian package and checks
# it with lintian and hardening-check; then builds again with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs every test once more; then runs each
# libFuzzer target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

echo "== build and test =="
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"

echo "== package, lintian and hardening-check =="
bash scripts/package-check.sh build

echo "== build and test with ASan + UBSan =="
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --preset asan -j"$jobs"

echo "== fuzz targets, ${FUZZ_SECONDS:=20} s each =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target fuzz-strtoint fuzz-gbktext fuzz-table
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
for target in strtoint gbktext table; do
  mkdir -p "$corpus/$target"
  if [ "$target" = table ]; then cp build/share/mingzhen/xwsjk.DB "$corpus/$target/"; fi
  status=0
  build-fuzz/bin/fuzz-$target -max_total_time="$FUZZ_SECONDS" -max_len=400000 "$corpus/$target" \
    >"$corpus/$target.log" 2>&1 || status=$?
  grep -E '^Done|ERROR|SUMMARY' "$corpus/$target.log" | sed "s/^/fuzz-$target: /"
  if [ "$status" -ne 0 ]; then
    tail -40 "$corpus/$target.log"
    exit "$status"
  fi
done
echo "fuzz targets: all ran clean"
