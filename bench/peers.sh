#!/usr/bin/env bash
# Times vellumo-cli beside peer tools (qpdf, mutool, pdfunite, pdfseparate) and
# the I/O floors on the shared drawing workload: split a 2000-page file into
# one file per page, join 200 drawings, sort the 2000 pages by paper format.
# The workload and the measuring are the shared bench scripts'; this wrapper
# builds the workload once (the script skips a complete one) and adds our rows.
#
# Usage: bench/peers.sh [vellumo-cli]   (default: build-rel/app/vellumo-cli, a
#        Release build: cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release)
# Environment: WORKLOAD  workload folder (default /tmp/wl);
#              SHARED_BENCH  folder of the shared scripts (default /work/shared/bench);
#              SCRATCH  folder for the outputs (default: a fresh temporary one);
#              RUNS, WARMUP, ONLY  passed on to the shared peers.sh.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CLI=$(realpath "${1:-$ROOT/build-rel/app/vellumo-cli}")
WORKLOAD=${WORKLOAD:-/tmp/wl}
SHARED_BENCH=${SHARED_BENCH:-/work/shared/bench}
[ -x "$CLI" ] || { echo "no vellumo-cli at $CLI (build it first)" >&2; exit 2; }
[ -x "$SHARED_BENCH/peers.sh" ] || { echo "no shared bench scripts in $SHARED_BENCH" >&2; exit 2; }

"$SHARED_BENCH/make-workloads.sh" "$WORKLOAD" >&2
VELLUMO_CLI=$CLI exec "$SHARED_BENCH/peers.sh" "$WORKLOAD" ${SCRATCH:+"$SCRATCH"}
