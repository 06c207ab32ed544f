#!/usr/bin/env bash
# Puts the Fluent system icon font (npm package @fluentui/react-icons, MIT licence, pinned release)
# and its glyph-name map into the built asset tree.
# Usage: fetch_fluent_font.sh <work folder> <fonts folder of the asset tree>
# The registry may be out of reach: the script then warns and leaves no font behind, and the
# keycaps draw their Material fall-back glyph instead. It never fails the build.
set -uo pipefail

version=2.0.347
work=$1
out=$2
member=package/lib/utils/fonts
mkdir -p "$work" "$out"
tgz="$work/fluentui-react-icons-$version.tgz"

if [ ! -s "$tgz" ]; then
  if ! (cd "$work" && npm pack "@fluentui/react-icons@$version" --silent >/dev/null 2>"$work/npm.log"); then
    echo "warning: could not fetch @fluentui/react-icons@$version (see $work/npm.log); Shift keycaps use a Material glyph" >&2
    rm -f "$tgz"
    exit 0
  fi
fi

# The package's manifest carries its licence, which the open-source notices show.
if ! tar -xzf "$tgz" -C "$work" "$member/FluentSystemIcons-Regular.ttf" "$member/FluentSystemIcons-Regular.json" \
    package/package.json; then
  echo "warning: $tgz holds no FluentSystemIcons-Regular font; Shift keycaps use a Material glyph" >&2
  exit 0
fi
tar -xzf "$tgz" -C "$work" --wildcards 'package/LICEN[CS]E*' 2>/dev/null || true
cp "$work/$member/FluentSystemIcons-Regular.ttf" "$work/$member/FluentSystemIcons-Regular.json" "$out/"
printf 'FluentSystemIcons-Regular.ttf and .json: npm package @fluentui/react-icons %s, MIT licence.\n' \
  "$version" >"$out/FluentSystemIcons-NOTICE.txt"
