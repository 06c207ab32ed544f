#!/usr/bin/env bash
# Checks the structure of src/:
#  1. every source file is listed in its folder's sources.cmake;
#  2. no file includes a header of a higher layer (layers as in CMakeLists.txt, read from the
#     target_sources lists of the sources.cmake files);
#  3. no top-level folder of src/ includes one that includes it back, directly or through others
#     (sub-folders count as their top-level folder). The modules at the top of src/ (main, cache,
#     the store, ...) belong to different layers and count as folders of their own.
# Prints each fault and exits 1 when there is any. Usage: check_layers.sh [source root]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root/src"

# The layers from the bottom up; main.cpp is the executable on top.
layers=(tappora_keys tappora_input_helper tappora_base tappora_views tappora_settings_window tappora_app tappora)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

# file (relative to src/) -> layer, from every sources.cmake.
declare -A layer_of
layer_of[main.cpp]=tappora
while read -r target file; do
  layer_of[$file]=$target
done < <(find . -name sources.cmake | sort | while read -r list; do
  dir=${list#./}
  dir=${dir%sources.cmake}
  awk -v dir="$dir" '
    /target_sources\(/ { match($0, /target_sources\([a-z_]+/); target = substr($0, RSTART + 15, RLENGTH - 15) }
    /\$\{CMAKE_CURRENT_LIST_DIR\}\/[^ )]+\.(h|cpp)/ && target != "" {
      for (i = 1; i <= NF; i++)
        if ($i ~ /^\$\{CMAKE_CURRENT_LIST_DIR\}\//) {
          f = $i; sub(/^\$\{CMAKE_CURRENT_LIST_DIR\}\//, "", f); sub(/\)$/, "", f)
          print target, dir f
        }
    }
    /\)/ { target = "" }' "$list"
done)

faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

# The top-level folder of a file (platform/pulse counts as platform); a file at the top of src/
# is a module of its own.
folder_of() {
  local d
  d=$(dirname "$1")
  if [ "$d" = . ]; then
    d=$(basename "$1")
    echo "src/${d%.*}"
  else
    echo "${d%%/*}"
  fi
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

while read -r file; do
  file=${file#./}
  from=${layer_of[$file]:-}
  [ -n "$from" ] || fault "$file: not listed in a sources.cmake"
  while read -r header; do
    [ -e "$header" ] || continue  # a header beside the file, not one of ours by path
    to=${layer_of[$header]:-}
    if [ -z "$to" ]; then
      [ -z "$from" ] || fault "$file includes $header, which no sources.cmake lists"
    elif [ -n "$from" ] && ((rank[$to] > rank[$from])); then
      fault "$file ($from) includes $header from the higher layer $to"
    fi
    a=$(folder_of "$file")
    b=$(folder_of "$header")
    [ "$a" = "$b" ] || echo "$a $b" >>"$edges"
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sort)

# tsort reports the folders of a loop on stderr.
if ! loops=$(sort -u "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  fault "folders that include each other: $(echo "$loops" | grep -v 'input contains a loop' | sed 's/^tsort: //' | tr '\n' ' ')"
fi

if ((faults)); then
  echo "$faults structure fault(s) in src/"
  exit 1
fi
echo "src/: every file listed, no upward include, no folder loop"
