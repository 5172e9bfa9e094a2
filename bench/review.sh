#!/usr/bin/env bash
# Times the reduced review set of the shared workload's 200 drawings: a join
# (vellumo-cli -m) beside the same join writing its review set on A3 (and on
# A4), whole processes, printing the median wall time, the peak memory of
# the median run (GNU time's maximum resident set) and the bytes of the
# merged file and of the review set, and qpdf --check's verdict on the set.
#
# Usage: bench/review.sh [DIR] [vellumo-cli]
#   DIR: the workload folder (default /tmp/wl), built by the shared
#   make-workloads.sh when it holds none; vellumo-cli: default
#   build-rel/app/vellumo-cli (a Release build).
# Environment: SHARED_BENCH  folder of the shared scripts (default /work/shared/bench);
#              RUNS  timed runs of each, after one warm-up (default 5).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORKLOAD=${1:-/tmp/wl}
CLI=$(realpath "${2:-$ROOT/build-rel/app/vellumo-cli}")
SHARED_BENCH=${SHARED_BENCH:-/work/shared/bench}
RUNS=${RUNS:-5}
[ -x "$CLI" ] || { echo "no vellumo-cli at $CLI (build it first)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is missing (/usr/bin/time)" >&2; exit 2; }
command -v qpdf >/dev/null || { echo "qpdf is missing" >&2; exit 2; }
[ -d "$WORKLOAD/drawings" ] || "$SHARED_BENCH/make-workloads.sh" "$WORKLOAD" >&2

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/review.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
# The drawings are linked into a folder of the run's own, so that its outputs
# land there and not in the workload.
mkdir "$SCRATCH/set"
ln -s "$WORKLOAD"/drawings/*.pdf "$SCRATCH/set/"

# One run: "seconds peak-KiB" of the command.
measure() {
  rm -f "$SCRATCH"/set/set_merged*
  /usr/bin/time -f '%e %M' -o "$SCRATCH/time" "$CLI" -o "$@" "$SCRATCH/set" >/dev/null 2>&1
  cat "$SCRATCH/time"
}

median_run() {
  measure "$@" >/dev/null
  for _ in $(seq "$RUNS"); do measure "$@"; done |
    sort -n | awk '{ t[NR] = $1; m[NR] = $2 } END { i = int((NR + 1) / 2); print t[i], m[i] }'
}

bytes() { [ -f "$1" ] && stat -c %s "$1" || echo 0; }
verdict() { qpdf --check "$1" >/dev/null 2>&1 && echo ok || echo "not clean"; }

printf '| task | wall s (median) | peak MiB | merged bytes | review bytes | qpdf --check |\n'
printf '|---|---|---|---|---|---|\n'
for row in "join:-m" "join + review A3:-m --review=A3" "join + review A4:-m --review=A4"; do
  name=${row%%:*}
  read -r -a options <<<"${row#*:}"
  read -r seconds kib < <(median_run "${options[@]}")
  review=$(ls "$SCRATCH"/set/set_merged_review_*.pdf 2>/dev/null | head -1 || true)
  printf '| %s of 200 drawings | %s | %.1f | %s | %s | %s |\n' "$name" "$seconds" \
    "$(echo "$kib / 1024" | bc -l)" "$(bytes "$SCRATCH/set/set_merged.pdf")" \
    "${review:+$(bytes "$review")}" "${review:+$(verdict "$review")}"
done
