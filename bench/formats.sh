#!/usr/bin/env bash
# Times the formats preflight (vellumo-cli --formats) against pdfinfo asked for
# every page's size (-f 1 -l 9999) over the same files: the shared workload's
# 200 drawings. Both read each file's page tree and page sizes only; the sheet
# counts of both are printed so the two are seen to have read the same pages.
#
# Usage: bench/formats.sh [vellumo-cli]   (default: build-rel/app/vellumo-cli)
# Environment: WORKLOAD  workload folder (default /tmp/wl);
#              SHARED_BENCH  folder of the shared scripts (default /work/shared/bench);
#              RUNS  timed runs of each, after one warm-up (default 5).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CLI=$(realpath "${1:-$ROOT/build-rel/app/vellumo-cli}")
WORKLOAD=${WORKLOAD:-/tmp/wl}
SHARED_BENCH=${SHARED_BENCH:-/work/shared/bench}
RUNS=${RUNS:-5}
[ -x "$CLI" ] || { echo "no vellumo-cli at $CLI (build it first)" >&2; exit 2; }
command -v pdfinfo >/dev/null || { echo "pdfinfo is missing (poppler-utils)" >&2; exit 2; }

"$SHARED_BENCH/make-workloads.sh" "$WORKLOAD" >&2
files=("$WORKLOAD"/drawings/*.pdf)

ours() { "$CLI" --formats "${files[@]}"; }
peer() {
  local file
  for file in "${files[@]}"; do pdfinfo -f 1 -l 9999 "$file"; done
}

# Wall time of one run in milliseconds.
millis() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Sheets each tool found: ours from its total line, pdfinfo's from its page lines.
our_sheets=$(ours | sed -n 's/^Всего: \([0-9]*\) .*/\1/p')
peer_sheets=$(peer | grep -c '^Page *[0-9]* size:')

ours >/dev/null
peer >/dev/null 2>&1
our_ms=$(for _ in $(seq "$RUNS"); do millis ours; done | median)
peer_ms=$(for _ in $(seq "$RUNS"); do millis peer; done | median)

echo "| task | tool | wall ms (median of $RUNS) | sheets |"
echo "|---|---|---|---|"
echo "| formats of ${#files[@]} drawings | vellumo-cli --formats | $our_ms | $our_sheets |"
echo "| formats of ${#files[@]} drawings | pdfinfo -f 1 -l 9999, one per file | $peer_ms | $peer_sheets |"
[ "$our_sheets" = "$peer_sheets" ] || { echo "the sheet counts differ" >&2; exit 1; }
