#!/usr/bin/env bash
# Seeds for fuzz_font, made from the game's own font: the whole file, prefixes of it cut at the
# header, inside the table directory, inside tables and near the end, and copies with one field
# of the directory or of a table damaged.
set -euo pipefail
out=$1
font="$(dirname "$0")/../../assets/fonts/Rubik.ttf"
size=$(stat -c %s "$font")
cp "$font" "$out/whole.ttf"
for n in 12 40 140 300 2600 5000 30000 80000 $((size / 2)) $((size - 100)) $((size - 1)); do
  head -c "$n" "$font" >"$out/prefix-$n.ttf"
done
# Writes two bytes (hex) at an offset of a copy of the font.
damage() {
  local name=$1 at=$2 bytes=$3
  cp "$font" "$out/$name.ttf"
  printf "$bytes" | dd of="$out/$name.ttf" bs=1 seek="$at" conv=notrunc status=none
}
damage table-count 4 '\xff\xff'
damage first-offset 20 '\x7f\xff'
damage first-length 24 '\x7f\xff'
damage loca-offset 196 '\xff\xff'
damage glyph-count 288 '\xff\xff'
damage metric-count 350 '\xff\xff'
damage cmap-subtables 4794 '\xff\xff'
damage loca-entry 2500 '\xff\xff'
