#!/usr/bin/env bash
# The structure check catches what it is there for: on a copy of src/, a loop between two top-level
# folders made through a sub-folder (audio including platform/, whose pulse backend includes audio) and
# an include from a higher layer each fail it, with the fault named; the copy as it is passes.
set -uo pipefail
source_root=$1
check="$source_root/scripts/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {  # expect <name> <exit code> <text the output must hold>
  local name=$1 code=$2 text=$3 out status
  out=$(bash "$check" "$work/copy" 2>&1)
  status=$?
  if [ "$status" -ne "$code" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: exit $status, output:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

fresh() {
  rm -rf "$work/copy"
  mkdir -p "$work/copy"
  cp -r "$source_root/src" "$work/copy/src"
}

fresh
expect "src/ as it is" 0 "no folder loop"

fresh
echo '#include "platform/displays.h"' >>"$work/copy/src/audio/audio_mixer.cpp"
expect "audio -> platform, platform/pulse -> audio" 1 "folders that include each other: audio platform"

fresh
echo '#include "app/settings_app.h"' >>"$work/copy/src/state/key_state.cpp"
expect "state includes app" 1 "from the higher layer"

exit $((failures > 0))
