#!/usr/bin/env bash
# Redraws every reference picture of the room with the render tool; each file's name says
# what it shows: <palette>-<pose>[-blink]-d<density>.png (see golden_name.h).
# Run through the build: cmake --build build --target update-room-goldens
set -euo pipefail
tool=$1
dir=$2
for file in "$dir"/*.png; do
  name=$(basename "$file" .png)
  if [[ ! $name =~ ^(day|evening|night)-(none|idle|desk|sofa|bed)(-blink)?-d([1-9])$ ]]; then
    echo "skipping $file: unexpected name" >&2
    continue
  fi
  args=(--palette "${BASH_REMATCH[1]}" --pose "${BASH_REMATCH[2]}" --density "${BASH_REMATCH[4]}" --scale 1)
  [[ -n ${BASH_REMATCH[3]} ]] && args+=(--blink)
  "$tool" "${args[@]}" --out "$file" >/dev/null
  echo "redrawn $file"
done
