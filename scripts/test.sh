#!/usr/bin/env bash
# Sets up the machine, builds both configurations and runs every test:
# natively with sanitizers, then under Wine inside a virtual X display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${KOV_JOBS:-$(nproc)}"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"

status=0
echo "== native tests (AddressSanitizer, UndefinedBehaviorSanitizer; the thread pool's stress program under ThreadSanitizer)"
(cd "$root/build/native" && ctest --output-on-failure -j "$jobs") || status=1

# The fuzz target of the scene writers, for a bounded time, where clang is
# there (scripts/setup.sh installs it): a crash leaves its input in
# build/fuzz/crashes, to be added to tests/fuzz/corpus as a regression case.
if command -v clang++ >/dev/null 2>&1; then
  seconds="${KOV_FUZZ_SECONDS:-60}"
  echo "== fuzzing the scene writers for ${seconds} s (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)"
  if cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       -DKOV_SANITIZE=ON -DKOV_FUZZ=ON >/dev/null &&
     cmake --build "$root/build/fuzz" --target fuzz_scene_writer -j "$jobs"; then
    mkdir -p "$root/build/fuzz/corpus" "$root/build/fuzz/crashes"
    if ! "$root/build/fuzz/bin/fuzz_scene_writer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
         -artifact_prefix="$root/build/fuzz/crashes/" -print_final_stats=1 \
         "$root/build/fuzz/corpus" "$root/tests/fuzz/corpus" >"$root/build/fuzz/last-run.log" 2>&1; then
      tail -n 60 "$root/build/fuzz/last-run.log"
      echo "fuzz: a crash; its input is in build/fuzz/crashes"
      status=1
    else
      grep -E '^stat::(number_of_executed_units|new_units_added)' "$root/build/fuzz/last-run.log" || true
    fi
  else
    status=1
  fi
fi

echo "== Windows tests under Wine"
(cd "$root/build/win" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs") || status=1

exit $status
