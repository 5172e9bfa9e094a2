#!/usr/bin/env bash
# Vellumo build driver. Usage: ./build.sh run|test|asan|fuzz [seconds]|bench|format|format-check|deps
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES=(cmake ninja-build ccache g++ zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev clang-format qpdf poppler-utils mupdf-tools)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

configure_build() { # dir, extra cmake args...
  local dir=$1; shift
  local corpus=()
  [ -n "${VELLUMO_CORPUS_DIR:-}" ] && corpus=(-DVELLUMO_CORPUS_DIR="$VELLUMO_CORPUS_DIR")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${corpus[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() { # dir
  (cd "$1" && ctest --output-on-failure -j "$JOBS" --timeout 900)
}

main_job() {
  configure_build build
  local work
  work=$(mktemp -d)/drawings
  mkdir "$work"
  cp examples/*.pdf "$work"/
  echo "Example drawings in $work: $(cd "$work" && echo *.pdf)"
  build/app/vellumo-cli -s -m -f "$work"
  echo "Written:"
  (cd "$work" && for f in *.pdf; do
     [ -e "$ROOT/examples/$f" ] || printf '  %-28s %3s pages\n' "$f" \
       "$(pdfinfo "$f" 2>/dev/null | sed -n 's/^Pages: *//p')"
   done)
}

fuzz() {
  local seconds=${1:-20}
  CC=clang CXX=clang++ configure_build build-fuzz -DVELLUMO_FUZZ=ON -DVELLUMO_TESTS=OFF -DVELLUMO_BENCH=OFF
  local corpus="${VELLUMO_CORPUS_DIR:-$ROOT/../shared/corpus}"
  for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    local name seeds
    name=$(basename "$f")
    seeds="build-fuzz/seeds/$name"
    mkdir -p "$seeds"
    [ -d "fuzz/seeds/${name#fuzz_}" ] && cp -n fuzz/seeds/"${name#fuzz_}"/* "$seeds"/ 2>/dev/null || true
    [ -d "$corpus" ] && [ -z "$(ls -A "$seeds")" ] && cp "$corpus"/*.pdf "$seeds"/ 2>/dev/null || true
    echo "== $name ($seconds s)"
    "$f" -max_total_time="$seconds" -max_len=262144 -rss_limit_mb=2048 -timeout=10 \
         -print_final_stats=0 "$seeds" 2>&1 | tail -n 3
  done
}

# Our C++ sources, for clang-format with the root .clang-format.
sources() {
  git ls-files -- '*.cpp' '*.h'
}

format_check() {
  sources | xargs -r clang-format --dry-run -Werror
}

format() {
  sources | xargs -r clang-format -i
}

cmd=${1:-test}
case "$cmd" in
  deps) deps ;;
  run) deps; main_job ;;
  test) deps; configure_build build -DVELLUMO_WERROR=ON; run_tests build ;;
  # Unoptimised, so the tests also run once as a debug build would.
  asan) deps; configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVELLUMO_SANITIZE=ON -DVELLUMO_BENCH=OFF \
          -DVELLUMO_WERROR=ON; run_tests build-asan ;;
  fuzz) deps; fuzz "${2:-20}" ;;
  bench) deps; configure_build build -DCMAKE_BUILD_TYPE=Release
         for b in build/bench/bench_*; do [ -x "$b" ] && "$b"; done ;;
  format) deps; format ;;
  format-check) deps; format_check ;;
  *) echo "usage: $0 run|test|asan|fuzz [seconds]|bench|format|format-check|deps" >&2; exit 2 ;;
esac
