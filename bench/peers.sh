#!/usr/bin/env bash
# Times vellumo-cli against peer tools on a generated workload of drawing-like
# PDFs and prints a markdown table: wall time and peak memory of the whole
# process (median of 5 runs after one warm-up, /usr/bin/time), the bytes
# written and what `qpdf --check` says of every output file.
#
# Usage: bench/peers.sh [vellumo-cli]   (default: build/app/vellumo-cli)
# Environment: BENCH_DIR  folder for the workload and outputs (default: a
#              fresh temporary folder, removed at the end); RUNS (default 5).
#
# Workload: 200 drawings of 1 to 20 sheets (2000 sheets in all) in ISO A
# formats and their multiples, every file's pages sharing one font object;
# every second file rewritten with object streams by qpdf; and one 2000-page
# file joined from them by qpdf.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CLI=$(realpath "${1:-$ROOT/build/app/vellumo-cli}")
RUNS=${RUNS:-5}
for tool in qpdf mutool pdfunite /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$CLI" ] || { echo "no vellumo-cli at $CLI (build it first)" >&2; exit 2; }

if [ -n "${BENCH_DIR:-}" ]; then
  BASE=$BENCH_DIR; mkdir -p "$BASE"
else
  BASE=$(mktemp -d); trap 'rm -rf "$BASE"' EXIT
fi
WORK=$BASE/workload
SCRATCH=$BASE/scratch

# --- workload -------------------------------------------------------------
if [ ! -f "$WORK/joined.pdf" ]; then
  rm -rf "$WORK"; mkdir -p "$WORK/files"
  PYTHONPATH="$ROOT/examples" python3 - "$WORK/files" <<'EOF'
import os, random, sys
from make_examples import drawing_pdf

folder = sys.argv[1]
rng = random.Random(2024)
counts = [rng.randint(1, 20) for _ in range(200)]
while sum(counts) != 2000:  # bring the total to 2000 sheets
    i = rng.randrange(200)
    step = 1 if sum(counts) < 2000 else -1
    if 1 <= counts[i] + step <= 20:
        counts[i] += step
formats = ["A4"] * 8 + ["A3"] * 5 + ["A2"] * 2 + ["A1"] * 2 + ["A0", "A4x3", "A4x4", "A3x3",
                                                                 "A2x3", "A0x2"]
for n, count in enumerate(counts, start=1):
    sheets = [rng.choice(formats) for _ in range(count)]
    with open(os.path.join(folder, "d%03d.pdf" % n), "wb") as f:
        f.write(drawing_pdf("PART %03d" % n, sheets))
EOF
  for f in "$WORK"/files/d*[02468].pdf; do # every second file with object streams
    qpdf --object-streams=generate "$f" "$f.tmp" && mv "$f.tmp" "$f"
  done
  mkdir -p "$WORK/big"
  qpdf --empty --pages "$WORK"/files/d*.pdf -- "$WORK/big/joined.pdf"
  cp "$WORK/big/joined.pdf" "$WORK/joined.pdf"
fi
FILES=("$WORK"/files/d*.pdf)
[ "$(qpdf --show-npages "$WORK/joined.pdf")" = 2000 ] || { echo "bad workload" >&2; exit 1; }

# --- measuring ------------------------------------------------------------
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# check_outputs folder: "ok (n)" when qpdf --check passes every PDF written
# there, else how many gave warnings or errors.
check_outputs() {
  local ok=0 warn=0 bad=0 f code
  while IFS= read -r -d '' f; do
    code=0; qpdf --check "$f" >/dev/null 2>&1 || code=$?
    case $code in 0) ok=$((ok + 1)) ;; 3) warn=$((warn + 1)) ;; *) bad=$((bad + 1)) ;; esac
  done < <(find "$1" -name '*.pdf' -newer "$SCRATCH/.start" -print0)
  if [ $((warn + bad)) -eq 0 ]; then echo "ok ($ok)"; else echo "ok $ok, warnings $warn, errors $bad"; fi
}

# measure task tool input command...: input is "big" (the joined file is
# copied to $SCRATCH/in/joined.pdf) or "files" (the 200 files are copied to
# $SCRATCH/in/); the command runs in $SCRATCH/out and writes there or into in.
ROWS=()
measure() {
  local task=$1 tool=$2 input=$3; shift 3
  local times=() memories=() run line
  for run in $(seq 0 "$RUNS"); do
    rm -rf "$SCRATCH"; mkdir -p "$SCRATCH/in" "$SCRATCH/out"
    if [ "$input" = big ]; then cp "$WORK/joined.pdf" "$SCRATCH/in/"; else cp "${FILES[@]}" "$SCRATCH/in/"; fi
    touch "$SCRATCH/.start"; sleep 0.01
    (cd "$SCRATCH/out" && /usr/bin/time -f "%e %M" -o "$SCRATCH/time" "$@" >/dev/null 2>&1) ||
      { echo "$tool failed on $task" >&2; cat "$SCRATCH/time" >&2; exit 1; }
    line=$(tail -n 1 "$SCRATCH/time")
    [ "$run" -eq 0 ] && continue # warm-up
    times+=("${line% *}"); memories+=("${line#* }")
  done
  local bytes
  bytes=$(find "$SCRATCH" -name '*.pdf' -newer "$SCRATCH/.start" -printf '%s\n' | awk '{s+=$1} END {print s+0}')
  ROWS+=("| $task | $tool | $(printf '%s\n' "${times[@]}" | median) | \
$(printf '%s\n' "${memories[@]}" | median | awk '{printf "%.1f", $1/1024}') | $bytes | $(check_outputs "$SCRATCH") |")
}

IN=$SCRATCH/in
in_files() { local f; for f in "${FILES[@]}"; do echo "$IN/$(basename "$f")"; done; }
mapfile -t MERGE_INPUTS < <(in_files)

measure "split 2000 pages" vellumo-cli big "$CLI" -s "$IN/joined.pdf"
measure "split 2000 pages" "qpdf --split-pages" big qpdf --split-pages "$IN/joined.pdf" page.pdf
measure "merge 200 files" vellumo-cli files "$CLI" -m "${MERGE_INPUTS[@]}"
measure "merge 200 files" "qpdf --empty --pages" files qpdf --empty --pages "${MERGE_INPUTS[@]}" -- merged.pdf
measure "merge 200 files" "mutool merge" files mutool merge -o merged.pdf "${MERGE_INPUTS[@]}"
measure "merge 200 files" pdfunite files pdfunite "${MERGE_INPUTS[@]}" merged.pdf
measure "sort by format, 2000 pages" vellumo-cli big "$CLI" -f "$IN/joined.pdf"

echo "| task | tool | wall s (median of $RUNS) | peak MiB | output bytes | qpdf --check of outputs |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${ROWS[@]}"
echo
echo "Workload: 200 files, 2000 sheets, $(du -cb "${FILES[@]}" | tail -n 1 | cut -f1) bytes;" \
     "joined file $(stat -c %s "$WORK/joined.pdf") bytes. $(nproc) cores."
