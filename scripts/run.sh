#!/usr/bin/env bash
# Builds the app and runs it in a desktop window (pass --headless and a script for the runner).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tavrel
exec ./build/tavrel "$@"
