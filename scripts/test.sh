#!/usr/bin/env bash
# Builds and runs every test: the unit tests and the end-to-end tests, each
# end-to-end file on a private X server of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build
cmake --build build -j"$(nproc)"
cd build
ctest -j8 --output-on-failure
