#!/usr/bin/env bash
# The Win32 window under Wine (called by ./build.sh test-windows with Wine's
# prefix and server already up): its tests, which drive it by messages, and
# the program of the unpacked zip started with "-e" on a drawing PDF in a
# folder whose name lies outside any ANSI code page: it must write the sheets
# the Linux console front writes and close by itself, as it must after a run
# that could not load KOMPAS. Runs under Xvfb when
# there is no display.
set -uo pipefail
ROOT=$1
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
BUILD=$ROOT/build-win
failed=0
fail() { echo "FAIL: $*"; failed=1; }
pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }

echo "== test_win32.exe under Wine"
# Its streams off the terminal: its console tests make a console of their own.
(cd "$ROOT" && timeout -k 10 900 wine "$BUILD/tests/test_win32.exe" --gtest_brief=1 </dev/null 2>&1 | cat) ||
  fail "test_win32.exe"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$BUILD/vellumo-windows.zip" -d "$scratch"
program=$scratch/vellumo-windows/vellumo.exe
[ -f "$program" ] || fail "the zip holds no vellumo.exe"

corpus=${VELLUMO_CORPUS_DIR:-$ROOT/../shared/corpus}
. "$ROOT/tests/windows/corpus.sh"
# Drawing sheets of one file, to split.
sheets=$(corpus_where "$DRAWING && pages > 1" | head -n 1)
[ -n "$sheets" ] || fail "the corpus manifest offers no file of several drawing sheets"
linux_cli=$ROOT/build/app/vellumo-cli
[ -x "$linux_cli" ] || cmake --build "$ROOT/build" --target vellumo-cli >/dev/null
for side in linux windows; do
  mkdir -p "$scratch/$side/Чертежи Ø×"
  cp "$corpus/$sheets" "$scratch/$side/Чертежи Ø×/лист ×.pdf"
done
"$linux_cli" -s "$scratch/linux/Чертежи Ø×/лист ×.pdf" >/dev/null || fail "Linux run"
# The window closes itself after the run; a window that waits for anything
# (activation, a window manager) fails here by the time limit.
timeout -k 10 300 wine "$program" -e -s "$(winepath -w "$scratch/windows/Чертежи Ø×/лист ×.pdf")"
code=$?
[ "$code" = 0 ] || fail "vellumo.exe -e -s: exit code $code"
listing() { (cd "$1" && for f in *; do echo "$f $(pages "$f")"; done); }
if ! diff <(listing "$scratch/linux/Чертежи Ø×") <(listing "$scratch/windows/Чертежи Ø×"); then
  fail "vellumo.exe -e -s wrote other files or pages than vellumo-cli -s"
fi
for f in "$scratch/windows/Чертежи Ø×"/*_p*.pdf; do
  qpdf --check "$f" >/dev/null 2>&1 || fail "qpdf --check $f"
done
echo "vellumo.exe -e -s: $(ls "$scratch/windows/Чертежи Ø×" | wc -l) files, as on Linux"

# Without KOMPAS (no stand-in server is registered by now) a run of a drawing
# ends with "Ошибка загрузки Компаса": "-e" closes the window all the same,
# with the exit code vellumo-cli gives, 1. A window left open fails by the
# time limit.
echo drawing >"$scratch/x.cdw"
timeout -k 10 300 wine "$program" -e "$(winepath -w "$scratch/x.cdw")"
code=$?
[ "$code" = 1 ] || fail "vellumo.exe -e x.cdw without KOMPAS: exit code $code, expected 1"
[ ! -e "$scratch/x.pdf" ] || fail "vellumo.exe -e x.cdw without KOMPAS wrote x.pdf"

[ $failed = 0 ] && echo "the Win32 window under Wine: all checks passed"
exit $failed
