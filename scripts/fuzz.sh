#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer + AddressSanitizer) in DIR and runs each for
# SECONDS, one after the other. The working corpus grows in DIR/corpus/<name>; crashes land in
# DIR/artifacts/<name>/. Usage: scripts/fuzz.sh DIR SECONDS [NAME...]
set -euo pipefail
dir=${1:?usage: scripts/fuzz.sh DIR SECONDS [NAME...]}
seconds=${2:?usage: scripts/fuzz.sh DIR SECONDS [NAME...]}
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
CC=clang CXX=clang++ cmake -S "$src" -B "$dir" -DQUILLET_FUZZ=ON -DQUILLET_GUI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in "$src"/fuzz/*_fuzzer.cpp; do names+=("$(basename "$f" _fuzzer.cpp)"); done
fi
cmake --build "$dir" -j2 --target "${names[@]/%/_fuzzer}"
for name in "${names[@]}"; do
  corpus="$dir/corpus/$name"
  artifacts="$dir/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$src/fuzz/corpus/$name" ]; then cp -n "$src/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true; fi
  dict=()
  if [ -f "$src/fuzz/$name.dict" ]; then dict=(-dict="$src/fuzz/$name.dict"); fi
  echo "== $name: ${seconds}s"
  "$dir/fuzz/${name}_fuzzer" "$corpus" "${dict[@]}" -max_total_time="$seconds" -artifact_prefix="$artifacts/" \
    -print_final_stats=1 -rss_limit_mb=2048 2>&1 | tail -n 25
done
