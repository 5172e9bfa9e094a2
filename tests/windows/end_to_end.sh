#!/usr/bin/env bash
# The Windows programs end to end under Wine (called by ./build.sh
# test-windows with Wine's prefix and server already up): the executables of
# the unpacked zip, on files and folders whose names lie outside any ANSI code
# page, and the console front against the stand-in KOMPAS server, whose call
# log must equal the expected one for each scenario. The peer tools check the
# files the Windows run wrote from the Linux side.
set -uo pipefail
ROOT=$1
BUILD=$ROOT/build-win
HERE=$ROOT/tests/windows
failed=0
fail() { echo "FAIL: $*"; failed=1; }
# Every Windows program runs under a time limit: a wedged Wine service must
# fail the run, never hang it.
WINE_TIMEOUT=300
win() { timeout -k 10 "$WINE_TIMEOUT" wine "$@"; }
pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$BUILD/vellumo-windows.zip" -d "$scratch"
CLI=$scratch/vellumo-windows/vellumo-cli.exe
VQPDF=$scratch/vellumo-windows/vqpdf.exe

# --- Corpus drawings in a Cyrillic folder: the same files and pages as Linux.
corpus=${VELLUMO_CORPUS_DIR:-$ROOT/../shared/corpus}
linux_cli=$ROOT/build/app/vellumo-cli
[ -x "$linux_cli" ] || cmake --build "$ROOT/build" --target vellumo-cli >/dev/null
for side in linux windows; do
  mkdir -p "$scratch/$side/Чертежи Ø×"
  for f in eng-a4-3sheets eng-a3-landscape eng-a1 eng-a0x2 eng-mixed-sheets eng-inherited-tree; do
    cp "$corpus/$f.pdf" "$scratch/$side/Чертежи Ø×/"
  done
  cp "$corpus/eng-a4x3.pdf" "$scratch/$side/Чертежи Ø×/лист ×.pdf"
done
"$linux_cli" -s -m -f "$scratch/linux/Чертежи Ø×" >/dev/null || fail "Linux run"
win "$CLI" -s -m -f "$(winepath -w "$scratch/windows/Чертежи Ø×")" >"$scratch/out.txt" ||
  fail "vellumo-cli.exe -s -m -f: exit code $?"
listing() { (cd "$1" && for f in *; do echo "$f $(pages "$f")"; done); }
if ! diff <(listing "$scratch/linux/Чертежи Ø×") <(listing "$scratch/windows/Чертежи Ø×"); then
  fail "the Windows run wrote other files or pages than the Linux run"
fi
for f in "$scratch/windows/Чертежи Ø×"/*_merged*.pdf "$scratch/windows/Чертежи Ø×"/*_p1.pdf; do
  qpdf --check "$f" >/dev/null 2>&1 || fail "qpdf --check $f"
done
echo "corpus folder: $(ls "$scratch/windows/Чертежи Ø×" | wc -l) files, as on Linux"

# --- vqpdf.exe joins files with such names.
(cd "$scratch/windows/Чертежи Ø×" &&
 win "$VQPDF" join "Сборка ×.pdf" "лист ×.pdf" eng-a1.pdf >/dev/null) || fail "vqpdf.exe join"
joined=$scratch/windows/Чертежи\ Ø×
[ "$(pages "$joined/Сборка ×.pdf")" = $(( $(pages "$joined/лист ×.pdf") + $(pages "$joined/eng-a1.pdf") )) ] ||
  fail "vqpdf.exe join: pages"
qpdf --check "$joined/Сборка ×.pdf" >/dev/null 2>&1 || fail "qpdf --check on the joined file"

# --- The KOMPAS link against the stand-in COM server.
SERVER=$BUILD/tests/kompas-server/FakeKompasServer.exe
log=$scratch/calls.log
winlog=$(winepath -w "$log")
work=$scratch/Документы
mkdir -p "$work"
for f in a broken c; do echo drawing >"$work/$f.cdw"; done
winwork=$(winepath -w "$work")

# scenario name, expected exit code, expected status, vellumo-cli arguments...
scenario() {
  local name=$1 code=$2 status=$3; shift 3
  rm -f "$log" "$work"/*.pdf
  win "$CLI" "$@" >"$scratch/status.txt" 2>&1
  local got=$?
  [ "$got" = "$code" ] || { fail "$name: exit code $got, expected $code"; cat "$scratch/status.txt"; }
  grep -qF "$status" "$scratch/status.txt" || fail "$name: no status \"$status\""
  if ! diff "$HERE/expected/$name.log" <(calls); then
    fail "$name: the COM calls differ from the expected ones"
  fi
}
calls() { # the call log with the work folder written @WORK@
  local line
  while IFS= read -r line; do echo "${line//"$winwork"/@WORK@}"; done < <(tr -d '\r' <"$log" 2>/dev/null)
}
started_server() { # waits until the server a client started is announced
  win "$SERVER" /wait-running || fail "the server did not come up"
}
stop_server() { # ends the running server and waits for it
  win "$SERVER" /stop || fail "the server did not stop"
  wait
}

win "$SERVER" /regserver "$winlog" || fail "registering the stand-in server"
# The first out-of-process start in a new prefix also brings up Wine's COM
# services, which can take longer than a client waits: start it once first.
# Where Wine's COM never comes up, the scenarios cannot run at all: that is
# the harness failing, not the link, and is reported as such.
background_server() { timeout -k 10 "$WINE_TIMEOUT" wine "$SERVER" /run /log "$winlog" & }
background_server
if ! win "$SERVER" /wait-running; then
  echo "SKIP: the KOMPAS link scenarios: Wine's COM services did not come up in this prefix"
  ps -eo etime,args | grep -iE '\.exe|wineserver' | grep -v grep
  win "$SERVER" /stop
  wait
  exit $failed
fi
stop_server

# Started by the link: parameters chosen, a failed conversion in the middle,
# the parameters restored, and KOMPAS ended at close.
scenario started 3 "Компас загружен" --resolution=300 --grey=on \
  "$winwork\\a.cdw" "$winwork\\broken.cdw" "$winwork\\c.cdw"
for f in a c; do qpdf --check "$work/$f.pdf" >/dev/null 2>&1 || fail "started: $f.pdf"; done
[ ! -e "$work/broken.pdf" ] || fail "started: broken.pdf written"

# Attached to a KOMPAS the user started: the chosen values stay (save), and
# at close only the mode is set back.
background_server
started_server
scenario attached 0 "Компас уже запущен" --color=black --clip=off --save-params "$winwork\\a.cdw"
stop_server

# Started by the link, but KOMPAS says it must keep running: not ended.
win "$SERVER" /regserver "$winlog" /keep-running || fail "registering the stand-in server"
scenario kept 0 "Компас загружен" "$winwork\\c.cdw"
stop_server

[ $failed = 0 ] && echo "end to end under Wine: all scenarios passed"
exit $failed
