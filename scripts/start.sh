#!/usr/bin/env bash
# Installs what is missing, builds the program (with its help file, without the tests and the
# benchmarks, which the test command builds) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/packages.sh
scripts/build.sh Ostrelmix
exec build/Ostrelmix "$@"
