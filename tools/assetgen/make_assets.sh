#!/usr/bin/env bash
# Remakes every asset under assets/: builds tools/assetgen, draws the pictures (and each again at
# three times its size in assets/3x/), writes the text
# table, the local pages and app.conf, synthesises the sounds and encodes them to MP3 with lame,
# checks that SDL_mixer loads the MP3s, and draws a contact sheet and screen mock-ups.
#
#   tools/assetgen/make_assets.sh            (build dir: build-assetgen/, override with ASSETGEN_BUILD)
#
# The output is committed; the script only needs running after a change to tools/assetgen.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${ASSETGEN_BUILD:-$root/build-assetgen}"
assets="$root/assets"

for tool in lame cmake; do
  command -v "$tool" >/dev/null || { echo "make_assets: '$tool' is missing (apt-get install $tool)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -DTAVREL_BENCH=OFF >/dev/null
cmake --build "$build" --target assetgen -j"$(nproc)" >/dev/null
gen="$build/tools/assetgen/assetgen"

# Start from a clean set so a picture that is no longer drawn does not linger.
mkdir -p "$assets/www" "$assets/3x"
rm -f "$assets"/*.png "$assets"/3x/*.png "$assets"/*.mp3 "$assets"/www/*.html "$assets/strings.plist" "$assets/app.conf"
wav="$build/assetgen-wav"
rm -rf "$wav"

"$gen" all "$here" "$assets" "$wav"

# Effects: 64 kbit/s mono. The music: the same; it is 8 s long.
for w in "$wav"/*.wav; do
  stem="$(basename "$w" .wav)"
  lame --quiet --noreplaygain -m m -b 64 -q 2 "$w" "$assets/$stem.mp3"
done

SDL_AUDIODRIVER=dummy "$gen" check-sounds "$assets"
# Contact sheet and one mock-up per screen (not committed), with a warning for any text that
# overflows its box on screen.
"$gen" sheet "$assets" "$here" "$build/assetgen-look"

count=$(find "$assets" -type f | wc -l)
size=$(du -sh "$assets" | cut -f1)
echo "make_assets: $count files, $size in $assets; contact sheet and screens: $build/assetgen-look/"
