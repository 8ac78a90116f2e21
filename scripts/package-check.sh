#!/usr/bin/env bash
# Builds the Debian package from a configured build directory (default: build)
# and checks it as a distribution would:
#  - lintian: no errors and no warnings; the overrides in packaging/ state their
#    reasons;
#  - hardening-check on the packaged program: PIE, stack protector, read-only
#    relocations, immediate binding.
# hardening-check is told to skip two checks, for stated reasons:
#  - control flow protection: Debian 12's hardening flags do not include it, and
#    glibc's start files there carry no CET marking, so no program linked on
#    Debian 12 can pass (its own /usr/bin/ls fails too);
#  - fortified functions: the only fortifiable calls in the program are memcpy
#    and memmove into buffers of unknown size, which _FORTIFY_SOURCE leaves as
#    they are; instead every compile command is checked for _FORTIFY_SOURCE=2
#    with optimisation.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "package-check: $build is not a configured build directory" >&2
  exit 2
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/mingzhen_${version}_$(dpkg --print-architecture).deb

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

echo "== package =="
rm -f "$deb"
if ! cmake --build "$build" --target package -j"$(nproc)" >"$work/package.log" 2>&1; then
  tail -40 "$work/package.log"
  exit 1
fi
ls -l "$deb"

echo "== lintian =="
# lintian advises against running as root (it unpacks the package it checks):
# as root, check a copy as the unprivileged user nobody.
cp "$deb" "$work/"
chmod 644 "$work/${deb##*/}"
lintian_cmd=(lintian --fail-on error,warning --display-info "$work/${deb##*/}")
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  lintian_cmd=(runuser -u nobody -- env HOME="$work" "${lintian_cmd[@]}")
fi
lintian_status=0
# From the work folder: nobody may not enter the checkout's own folder (a
# clone under a private temporary folder, for one).
(cd "$work" && "${lintian_cmd[@]}") >"$work/lintian.log" 2>&1 || lintian_status=$?
cat "$work/lintian.log"
if [ "$lintian_status" -ne 0 ]; then
  echo "package-check: lintian failed (exit $lintian_status)" >&2
  exit 1
fi

echo "== hardening =="
dpkg-deb -x "$deb" "$work/root"
hardening_status=0
hardening-check --nocfprotection --nofortify "$work/root/usr/bin/mingzhen" || hardening_status=$?
if [ "$hardening_status" -ne 0 ]; then
  echo "package-check: hardening-check failed" >&2
  exit 1
fi
commands=$(grep -c '"command":' "$build/compile_commands.json")
fortified=$(grep '"command":' "$build/compile_commands.json" |
  grep -e '-D_FORTIFY_SOURCE=2 ' | grep -c -E -e ' -O[123s] ' || true)
if [ "$commands" -eq 0 ] || [ "$fortified" -ne "$commands" ]; then
  echo "package-check: $fortified of $commands compile commands in $build have _FORTIFY_SOURCE=2 with optimisation" >&2
  exit 1
fi

echo "== summary =="
echo "package:   $deb ($(stat -c %s "$deb") bytes)"
echo "lintian:   no errors or warnings ($(grep -c '^I: ' "$work/lintian.log" || true) info tags shown)"
echo "hardening: PIE, stack protector, RELRO, BIND_NOW on usr/bin/mingzhen;" \
  "_FORTIFY_SOURCE=2 with optimisation in all $commands compile commands"
