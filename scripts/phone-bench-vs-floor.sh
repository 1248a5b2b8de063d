#!/usr/bin/env bash
# The phone's frame cost beside a floor program of the same banner, in alternated rounds on the
# same machine (figures are only comparable side by side):
#
#     bash scripts/phone-bench-vs-floor.sh FLOOR [ROUNDS] [BUILD_DIR]
#
# FLOOR is the floor program, built apart from this project as its own README says (this script
# neither builds nor copies it); ROUNDS defaults to 5, BUILD_DIR to build. Each round runs
# bench_PhoneFrameBench (the GPU player and the software frames path) and then FLOOR, both with
# Mesa's renderer on the calling thread only (LP_NUM_THREADS=0), and prints one line a round; the
# last lines are the medians: CPU ms a frame, bytes handed to GL a frame, draw calls a frame.
set -euo pipefail
floor=${1:?usage: phone-bench-vs-floor.sh FLOOR [ROUNDS] [BUILD_DIR]}
rounds=${2:-5}
build=${3:-build}
bench="$build/bench_PhoneFrameBench"
[[ -x "$floor" ]] || { echo "no floor program at $floor" >&2; exit 2; }
[[ -x "$bench" ]] || { echo "no $bench: build the project first" >&2; exit 2; }
export LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy
counter() { sed -n "s/.*[ ]$2=\([0-9.eE+-]*\)\([kMu]\?\).*/\1 \2/p" <<<"$1" | awk '
    { v = $1; if ($2 == "k") v *= 1e3; if ($2 == "M") v *= 1e6; if ($2 == "u") v *= 1e-6; printf "%.6g\n", v }'; }
median() { sort -g | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
declare -a gpu_ms soft_ms floor_ms gpu_bytes soft_bytes floor_bytes gpu_calls soft_calls floor_calls
printf '%-6s %-28s %-28s %-28s\n' round "gpu_lists ms/bytes/calls" "software_frames ms/bytes/calls" "floor ms/bytes/calls"
for ((r = 1; r <= rounds; ++r)); do
    out=$("$bench" 2>/dev/null)
    gpu=$(grep 'gpu_lists' <<<"$out")
    soft=$(grep 'software_frames' <<<"$out")
    fl=$("$floor" | tail -n 1)
    gpu_ms+=("$(counter "$gpu" cpu_ms_per_frame)")
    gpu_bytes+=("$(counter "$gpu" bytes_to_gl_per_frame)")
    gpu_calls+=("$(counter "$gpu" draw_calls_per_frame)")
    soft_ms+=("$(counter "$soft" cpu_ms_per_frame)")
    soft_bytes+=("$(counter "$soft" bytes_to_gl_per_frame)")
    soft_calls+=("$(counter "$soft" draw_calls_per_frame)")
    floor_ms+=("$(counter " $fl" cpu_ms_mean)")
    floor_bytes+=("$(counter " $fl" bytes_per_frame)")
    floor_calls+=("$(counter " $fl" draw_calls_per_frame)")
    printf '%-6s %-28s %-28s %-28s\n' "$r" "${gpu_ms[-1]} / ${gpu_bytes[-1]} / ${gpu_calls[-1]}" \
        "${soft_ms[-1]} / ${soft_bytes[-1]} / ${soft_calls[-1]}" "${floor_ms[-1]} / ${floor_bytes[-1]} / ${floor_calls[-1]}"
done
med() { printf '%s\n' "$@" | median; }
g=$(med "${gpu_ms[@]}") f=$(med "${floor_ms[@]}")
printf '%-6s %-28s %-28s %-28s\n' median "$g / $(med "${gpu_bytes[@]}") / $(med "${gpu_calls[@]}")" \
    "$(med "${soft_ms[@]}") / $(med "${soft_bytes[@]}") / $(med "${soft_calls[@]}")" \
    "$f / $(med "${floor_bytes[@]}") / $(med "${floor_calls[@]}")"
awk -v g="$g" -v f="$f" 'BEGIN { printf "gpu_lists CPU / floor CPU: %.2f (target at most 1.5)\n", g / f }'
