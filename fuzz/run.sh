#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UBSan into ./build-fuzz and
# runs each for SECONDS (default 60), one after another, then prints a summary. A finding leaves
# its crash file under build-fuzz/findings/<target>/; turn it into an ordinary regression test.
#   bash fuzz/run.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

# The project's own packages, and clang with its sanitizer and fuzzer runtimes.
bash scripts/install-deps.sh
missing=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAPPORA_FUZZ=ON -DTAPPORA_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzzers fuzz_seed_sounds

targets=(frames host settings_document stored_value sound_config sound_decoder)
summary=()
status=0
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  findings=build-fuzz/findings/$t
  mkdir -p "$work" "$findings"
  [ "$t" = sound_decoder ] && build-fuzz/fuzz/fuzz_seed_sounds fuzz/corpus/sound_decoder
  log=build-fuzz/findings/$t.log
  extra=()
  # The host target leaves its stand-in windows' start-up tasks pending by design.
  [ "$t" = host ] && extra+=(-detect_leaks=0)
  set +e
  QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=suppressions=fuzz/lsan.supp \
    build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=1100000 \
    -artifact_prefix="$findings/" -print_final_stats=1 "${extra[@]}" "$work" "fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
  if [ $rc -eq 0 ]; then
    summary+=("$(printf '%-18s %6ss  %10s runs  cov %6s  no finding' "$t" "$seconds" "$runs" "$cov")")
  else
    status=1
    summary+=("$(printf '%-18s %6ss  %10s runs  cov %6s  FINDING (exit %d), see %s' "$t" "$seconds" "$runs" "$cov" $rc "$log")")
  fi
done
echo
echo "Fuzz summary ($(date -u +%Y-%m-%dT%H:%MZ), $(clang --version | head -1))"
printf '%s\n' "${summary[@]}"
exit $status
