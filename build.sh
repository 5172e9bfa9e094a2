#!/usr/bin/env bash
# Vellumo build driver.
# Usage: ./build.sh run|test|asan|fuzz [seconds]|bench|package|format|format-check|deps|test-windows|package-windows
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc 2>/dev/null || echo 2)

# What every build needs, the cross-build too.
BUILD_TOOLS=(cmake ninja-build ccache)

# The native build and its tests (man-db, bash-completion, appstream and
# desktop-file-utils for the tests of the manual pages, the completion and
# the desktop metadata).
PACKAGES=("${BUILD_TOOLS[@]}" g++ zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-14-dev clang-format qpdf poppler-utils mupdf-tools
          qt6-base-dev libqt6dbus6 qt6-qpa-plugins fonts-dejavu-core dpkg-dev file libicu-dev
          man-db bash-completion appstream desktop-file-utils)

# Only the Windows cross-build and its test run under Wine need these
# (googletest: the cross-build compiles GoogleTest from Debian's sources).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64 libz-mingw-w64-dev mingw-w64-tools libwine-dev wine wine64 unzip zip
                  wixl msitools xvfb xauth googletest)

# Only the Debian package's checks need these.
PACKAGE_PACKAGES=(lintian man-db)

deps() { # package names (default: the native build's)
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # As root apt-get is called directly; otherwise through sudo, when there is
  # one, and else the packages are named for the reader to install.
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "build.sh: these packages are missing: ${missing[*]}" >&2
      echo "build.sh: there is no sudo here; as root, run: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

configure_build() { # dir, extra cmake args...
  local dir=$1; shift
  local corpus=()
  [ -n "${VELLUMO_CORPUS_DIR:-}" ] && corpus=(-DVELLUMO_CORPUS_DIR="$VELLUMO_CORPUS_DIR")
  [ -n "${VELLUMO_CORPUS_EXT_DIR:-}" ] && corpus+=(-DVELLUMO_CORPUS_EXT_DIR="$VELLUMO_CORPUS_EXT_DIR")
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${corpus[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

run_tests() { # dir
  (cd "$1" && ctest --output-on-failure -j "$JOBS" --timeout 900)
}

# The scratch folder is left in place, with the drawings and all that the
# run wrote, for the reader to open.
main_job() {
  configure_build build
  local work
  work=$(mktemp -d)/drawings
  mkdir "$work"
  cp examples/*.pdf "$work"/
  echo "Example drawings in $work: $(cd "$work" && echo *.pdf)"
  build/app/vellumo-cli -s -m -f "$work"
  echo "Written in $work:"
  (cd "$work" && for f in *; do
     [ -e "$ROOT/examples/$f" ] && continue
     case $f in
       *.pdf) printf '  %-28s %3s pages\n' "$f" "$(pdfinfo "$f" 2>/dev/null | sed -n 's/^Pages: *//p')" ;;
       *.csv) printf '  %-28s %3s rows\n' "$f" "$(($(wc -l <"$f") - 1))" ;;
       *) printf '  %-28s %s bytes\n' "$f" "$(wc -c <"$f")" ;;
     esac
   done)
}

# The Debian package: a Release build of its own with Debian's build flags
# (all hardening on), stripped, checked by lintian (which must find no error
# and no warning; a warning we accept would be explained, with its reason,
# in an override file installed as /usr/share/lintian/overrides/vellumo) and
# kept under 12 MiB installed; then the package is
# unpacked into a scratch root, where each program must answer --version
# with the project's version, each manual page must render (in a UTF-8
# locale and in none), the copyright file must carry the licence and the
# AppStream metadata must validate.
package() {
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    configure_build build-package -DCMAKE_BUILD_TYPE=Release -DVELLUMO_TESTS=OFF -DVELLUMO_BENCH=OFF
  rm -f build-package/vellumo_*.deb
  (cd build-package && cpack -G DEB >/dev/null)
  local deb root version program page
  deb=$(ls build-package/vellumo_*.deb)
  lintian --fail-on error,warning "$deb"
  [ "$(dpkg-deb -f "$deb" Installed-Size)" -lt 12288 ] ||
    { echo "$deb takes $(dpkg-deb -f "$deb" Installed-Size) KiB installed" >&2; return 1; }
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
  root=$(mktemp -d)
  dpkg -x "$deb" "$root"
  for program in vellumo vellumo-cli vqpdf; do
    [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] ||
      { echo "$program --version does not say $version" >&2; return 1; }
    page="$root/usr/share/man/man1/$program.1.gz"
    [ -z "$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)" ] ||
      { echo "$page does not render cleanly" >&2; return 1; }
    [ -z "$(env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE man --warnings -l "$page" 2>&1 >/dev/null)" ] ||
      { echo "$page does not render cleanly without a locale" >&2; return 1; }
  done
  grep -qx 'License: MIT' "$root/usr/share/doc/vellumo/copyright" ||
    { echo "the package's copyright file does not name the MIT licence" >&2; return 1; }
  appstreamcli validate-tree --no-net "$root" >/dev/null ||
    { appstreamcli validate-tree --no-net "$root" >&2; return 1; }
  echo "Package: $deb ($(dpkg-deb -f "$deb" Installed-Size) KiB installed)"
  dpkg -c "$deb" | awk '{print "  " $6}' | grep -v '/$'
  rm -rf "$root"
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

# The Windows executables, cross-built with MinGW-w64 (the desktop window is
# the native Win32 one), warnings made errors as in the Linux test build.
WINDOWS_TESTS=(streams lexer objects xref flate component kompas app)
windows_build() { # targets...
  cmake -S "$ROOT" -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DVELLUMO_BENCH=OFF \
        -DVELLUMO_WERROR=ON >/dev/null
  cmake --build build-win -j "$JOBS" --target "$@"
}

package_windows() {
  windows_build vellumo vellumo-cli vqpdf
  local package=build-win/package stage=build-win/package/vellumo-windows
  rm -rf "$package"
  mkdir -p "$stage"
  cp build-win/app/vellumo.exe build-win/app/vellumo-cli.exe build-win/tools/vqpdf/vqpdf.exe "$stage"/
  x86_64-w64-mingw32-strip "$stage"/*.exe
  cp packaging/windows/README.txt "$stage"/
  cp LICENSE "$stage"/LICENSE.txt
  (cd "$package" && zip -q -r ../vellumo-windows.zip vellumo-windows)
  unzip -p build-win/vellumo-windows.zip vellumo-windows/LICENSE.txt | cmp -s - LICENSE ||
    { echo "build-win/vellumo-windows.zip does not hold the licence" >&2; return 1; }
  windows_msi build-win/vellumo.msi "$(windows_version)"
  echo "Package: build-win/vellumo-windows.zip, build-win/vellumo.msi"
}

windows_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt
}

# The MSI of the zip's files. wixl takes the files from beside its source;
# with vellumo.exe among them the MSI also has the Start-menu and Send to
# shortcuts and the folders' menu command.
windows_msi() { # output, version
  local window=()
  [ -f build-win/package/vellumo-windows/vellumo.exe ] && window=(-D Window=yes)
  cp packaging/windows/vellumo.wxs app/win32/vellumo.ico build-win/package/
  (cd build-win/package &&
   wixl -a x64 -D Version="$2" -D SourceDir=vellumo-windows -D Icon=vellumo.ico "${window[@]}" \
        -o "$ROOT/$1" vellumo.wxs)
  # Then what wixl cannot write: the code page and the rows of msi-tables.sql.
  local queries=() query
  while IFS= read -r query; do
    case $query in '#'* | '') ;; *) queries+=(-q "$query") ;; esac
  done <packaging/windows/msi-tables.sql
  msibuild "$1" -i packaging/windows/_ForceCodepage.idt "${queries[@]}"
}

# Wine with a scratch prefix of its own and one wineserver kept alive for the
# whole run, so each program start costs tenths of a second.
# Wine's menu builder is turned off: it would put the installed programs'
# desktop entries and icons into the developer's own menu (~/.local, ~/.config).
wine_start() {
  export WINEPREFIX="$ROOT/build-win/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine turns Linux names into Windows ones through the locale's character
  # set: without UTF-8, the tests' Cyrillic and "Ø×" names arrive mangled.
  export LC_ALL=C.UTF-8
  # A new prefix is made first, and its making ended (wineserver -w): a server
  # kept alive across the making leaves Wine's services half started.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout -k 10 600 wineboot -i >/dev/null 2>&1 || true
    timeout -k 10 300 wineserver -w || true
  fi
  wineserver -p 2>/dev/null || true # (refuses when one already serves the prefix)
  trap 'wineserver -k 2>/dev/null || true' EXIT
}

# A new prefix in place of the current one.
wine_new_prefix() {
  wineserver -k 2>/dev/null || true
  timeout -k 10 60 wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  wine_start
}

# Suites of an area that call the Linux peer tools (qpdf, pdfinfo, pdftoppm,
# mutool) or the Linux programs: the Windows test run leaves them out; their
# peer checks are made from the Linux side on what the Windows programs wrote.
peer_suites() { # area
  grep -lE '#include "PeerTools.h"|CheckWithQpdf|QpdfPageCount|RenderPage|PdfinfoPages|PdfPageSizes|RunCommand|RequireQpdf|InspectWithQpdf|VELLUMO_CLI|VELLUMO_VQPDF' \
       "tests/$1"/*.cpp 2>/dev/null |
    xargs -r grep -ohE '^(TEST|TEST_F|TEST_P)\( *[A-Za-z0-9_]+' | sed -E 's/.*\( *//' | sort -u || true
}

# Suites whose expected paths are written with "/" where Windows answers "\".
WINDOWS_SKIP_SUITES=(FileListTest)

test_windows() {
  windows_build FakeKompasServer TwoRunsClient DropOnWindow test_win32 "${WINDOWS_TESTS[@]/#/test_}"
  package_windows
  # The end-to-end run compares the Windows program's files with the Linux one's.
  cmake -S "$ROOT" -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$JOBS" --target vellumo-cli
  wine_start
  local failed=0 area filter
  for area in "${WINDOWS_TESTS[@]}"; do
    filter=$( (peer_suites "$area"; printf '%s\n' "${WINDOWS_SKIP_SUITES[@]}") |
              sed 's/.*/*&.*/' | paste -sd: -)
    echo "== test_$area.exe under Wine${filter:+ (without -$filter)}"
    timeout -k 10 900 wine "build-win/tests/test_$area.exe" --gtest_brief=1 \
      ${filter:+--gtest_filter="-$filter"} || failed=1
  done
  # When Wine's COM services never come up in a prefix (exit code 75), the
  # KOMPAS scenarios run once more in a new prefix; a second time fails.
  local attempt code
  for attempt in 1 2; do
    code=0
    timeout -k 10 1800 "$ROOT/tests/windows/end_to_end.sh" "$ROOT" || code=$?
    [ "$code" = 75 ] && [ "$attempt" = 1 ] || break
    echo "== a new Wine prefix for the end-to-end run"
    wine_new_prefix
  done
  [ "$code" = 0 ] || failed=1
  timeout -k 10 1800 "$ROOT/tests/windows/window.sh" "$ROOT" || failed=1
  # The installer, with a later version of itself to upgrade to.
  local version next
  version=$(windows_version)
  next=${version%.*}.$((${version##*.} + 1))
  windows_msi build-win/vellumo-next.msi "$next"
  echo "== the installer under Wine"
  timeout -k 10 900 "$ROOT/tests/windows/installer.sh" build-win/vellumo.msi "$version" \
    build-win/vellumo-next.msi "$next" build-win/vellumo-windows.zip || failed=1
  return $failed
}

# Our C++ sources, for clang-format with the root .clang-format: those git
# tracks, or, in a copy without git (an unpacked archive), those outside the
# build folders.
sources() {
  if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- '*.cpp' '*.h'
  else
    find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
      sed 's|^\./||' | LC_ALL=C sort
  fi
}

format_check() {
  sources | xargs -r clang-format --dry-run -Werror
  layering_check
}

# The layer a source belongs to: its folder under app/, tests/ or tools/,
# else its top folder.
layer_of() {
  case $1 in
    app/*/*|tests/*/*|tools/*/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "${1%%/*}" ;;
  esac
}

# What goes around a layer's exported headers: an include that climbs out of
# its folder by a ../ path, and an extern declaration of a symbol that another
# layer declares or defines.
layering_check() {
  local failed=0 file text name own other
  if sources | xargs -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*\.\./'; then
    echo "format-check: the includes above climb out of their folder by a ../ path" >&2
    failed=1
  fi
  while IFS=: read -r file _ text; do
    name=$(grep -oE '[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[][(;=]' <<<"$text" | head -n 1 | tr -d '[]();= ')
    [ -n "$name" ] || continue
    own=$(layer_of "$file")
    while IFS= read -r other; do
      [ "$(layer_of "$other")" = "$own" ] && continue
      echo "$file: extern declaration of $name, which $other declares" >&2
      failed=1
    done < <(sources | xargs -r grep -lE "^[^[:space:]/#][^/]*\b$name[[:space:]]*[][(;={]" |
             xargs -r grep -LE "^extern[^/]*\b$name\b" || true)
  done < <(sources | xargs -r grep -nE '^[[:space:]]*extern[[:space:]]' | grep -vE 'extern "C"[[:space:]]*\{' || true)
  return $failed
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
  package) deps; deps "${PACKAGE_PACKAGES[@]}"; package ;;
  # One virtual display for the whole Wine session: once Wine's desktop
  # process has started without a display, no later window can open.
  test-windows) deps "${PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
                [ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" test-windows
                test_windows ;;
  package-windows) deps "${BUILD_TOOLS[@]}" "${WINDOWS_PACKAGES[@]}"; package_windows ;;
  bench) deps; configure_build build -DCMAKE_BUILD_TYPE=Release
         for b in build/bench/bench_*; do [ -x "$b" ] && "$b"; done ;;
  format) deps; format ;;
  format-check) deps; format_check ;;
  *) echo "usage: $0 run|test|asan|fuzz [seconds]|bench|package|format|format-check|deps|test-windows|package-windows" >&2; exit 2 ;;
esac
