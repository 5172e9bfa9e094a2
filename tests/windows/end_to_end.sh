#!/usr/bin/env bash
# The Windows programs end to end under Wine (called by ./build.sh
# test-windows with Wine's prefix and server already up): the executables of
# the unpacked zip, on files and folders whose names lie outside any ANSI code
# page, and the console front and the window against the stand-in KOMPAS
# server, whose call log must equal the expected one for each scenario. The
# peer tools check the files the Windows run wrote from the Linux side, and
# the Linux program (build/app/vellumo-cli, which ./build.sh test-windows
# builds) gives the files and pages the Windows one must write.
#
# Exit code 75: Wine's COM services did not come up in this prefix, so the
# KOMPAS scenarios could not run; ./build.sh test-windows then tries once
# more in a new prefix. Any other non-zero code is a failed check.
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
listing() { # the files of a folder, each with its pages when it has any
  (cd "$1" && for f in *; do p=$(pages "$f"); echo "$f${p:+ $p}"; done)
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$BUILD/vellumo-windows.zip" -d "$scratch"
CLI=$scratch/vellumo-windows/vellumo-cli.exe
VQPDF=$scratch/vellumo-windows/vqpdf.exe

# --- Corpus drawings in a Cyrillic folder: the same files and pages as Linux.
corpus=${VELLUMO_CORPUS_DIR:-$ROOT/../shared/corpus}
. "$HERE/corpus.sh"
linux_cli=$ROOT/build/app/vellumo-cli
[ -x "$linux_cli" ] || { echo "FAIL: no $linux_cli (./build.sh test-windows builds it)"; exit 1; }
# The drawings, a tree of inherited page attributes among them; one sheet of a
# long format goes under a Cyrillic name, and another single sheet is joined
# with it below.
sheet=$(corpus_where "$DRAWING && pages == 1 && features ~ /,size-a[0-9]x[0-9],/" | head -n 1)
mapfile -t drawings < <(corpus_where "$DRAWING" | grep -vxF "$sheet")
single=$(corpus_where "$DRAWING && pages == 1" | grep -vxF "$sheet" | head -n 1)
tree=$(corpus_where 'peer == "ok" && features !~ /,enc-/ && features ~ /,deep-page-tree,/ && features ~ /,inherited-rotate,/' | head -n 1)
[ -n "$sheet" ] && [ -n "$single" ] && [ -n "$tree" ] && [ "${#drawings[@]}" -ge 4 ] ||
  { echo "FAIL: the corpus manifest offers no drawings to run on"; exit 1; }
for side in linux windows; do
  mkdir -p "$scratch/$side/Чертежи Ø×"
  for f in "${drawings[@]}" "$tree"; do
    cp "$corpus/$f" "$scratch/$side/Чертежи Ø×/"
  done
  cp "$corpus/$sheet" "$scratch/$side/Чертежи Ø×/лист ×.pdf"
done
"$linux_cli" -s -m -f "$scratch/linux/Чертежи Ø×" >/dev/null || fail "Linux run"
win "$CLI" -s -m -f "$(winepath -w "$scratch/windows/Чертежи Ø×")" >"$scratch/out.txt" ||
  fail "vellumo-cli.exe -s -m -f: exit code $?"
if ! diff <(listing "$scratch/linux/Чертежи Ø×") <(listing "$scratch/windows/Чертежи Ø×"); then
  fail "the Windows run wrote other files or pages than the Linux run"
fi
for f in "$scratch/windows/Чертежи Ø×"/*_merged*.pdf "$scratch/windows/Чертежи Ø×"/*_p1.pdf; do
  qpdf --check "$f" >/dev/null 2>&1 || fail "qpdf --check $f"
done
echo "corpus folder: $(ls "$scratch/windows/Чертежи Ø×" | wc -l) files, as on Linux"

# --- The help sent to a file: UTF-8, byte for byte the Linux program's.
win "$CLI" --help >"$scratch/help.txt" || fail "vellumo-cli.exe --help: exit code $?"
cmp -s "$scratch/help.txt" <("$linux_cli" --help) || fail "vellumo-cli.exe --help differs from Linux's"

# --- vqpdf.exe joins files with such names.
(cd "$scratch/windows/Чертежи Ø×" &&
 win "$VQPDF" join "Сборка ×.pdf" "лист ×.pdf" "$single" >/dev/null) || fail "vqpdf.exe join"
joined=$scratch/windows/Чертежи\ Ø×
[ "$(pages "$joined/Сборка ×.pdf")" = $(( $(pages "$joined/лист ×.pdf") + $(pages "$joined/$single") )) ] ||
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
# (run in the current folder; a scenario that the link's KOMPAS ends waits
# for the server to be gone, so the next one starts a fresh one)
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
  if grep -q '^kompas#82()' "$log" 2>/dev/null; then server_gone; fi
}
shows() { # scenario name, a text the run's output must hold
  grep -qF -- "$2" "$scratch/status.txt" || fail "$1: no \"$2\" in the output"
}
calls() { # the call log with the work folder written @WORK@
  local line
  [ -e "$log" ] || return 0
  while IFS= read -r line; do echo "${line//"$winwork"/@WORK@}"; done < <(tr -d '\r' <"$log" 2>/dev/null)
}
started_server() { # waits until the server a client started is announced
  win "$SERVER" /wait-running || fail "the server did not come up"
}
stop_server() { # ends the running server and waits for it
  win "$SERVER" /stop || fail "the server did not stop"
  [ -z "$server_pid" ] || wait "$server_pid"
  server_pid=
  server_gone
}
server_gone() { # waits until no server process is left
  local i
  for i in $(seq 600); do
    pgrep -f FakeKompasServer.exe >/dev/null || return 0
    sleep 0.1
  done
  fail "the server did not end"
}

win "$SERVER" /regserver "$winlog" || fail "registering the stand-in server"
# The first out-of-process start in a new prefix also brings up Wine's COM
# services, which can take longer than a client waits: start it once first.
# Where Wine's COM never comes up, the scenarios cannot run at all: the run
# fails with its own code, and the caller tries again in a new prefix.
server_pid=
background_server() {
  timeout -k 10 "$WINE_TIMEOUT" wine "$SERVER" /run /log "$winlog" &
  server_pid=$!
}
background_server
if ! win "$SERVER" /wait-running; then
  echo "Wine's COM services did not come up in this prefix: the KOMPAS scenarios cannot run"
  ps -eo etime,args | grep -iE '\.exe|wineserver' | grep -v grep
  win "$SERVER" /stop
  wait
  exit 75
fi
stop_server

# Started by the link: parameters chosen, a failed conversion in the middle
# (its line marked, exit code 3 also with "-e"), the parameters restored, and
# KOMPAS ended at close.
scenario started 3 "Компас загружен" -e --resolution=300 --grey=on \
  "$winwork\\a.cdw" "$winwork\\broken.cdw" "$winwork\\c.cdw"
shows started "--- $winwork\\broken.cdw"
shows started "Ошибка конвертации $winwork\\broken.cdw"
for f in a c; do qpdf --check "$work/$f.pdf" >/dev/null 2>&1 || fail "started: $f.pdf"; done
[ ! -e "$work/broken.pdf" ] || fail "started: broken.pdf written"

# Relative paths on the command line reach KOMPAS whole.
pushd "$work" >/dev/null
scenario relative 0 "Компас загружен" a.cdw
popd >/dev/null
qpdf --check "$work/a.pdf" >/dev/null 2>&1 || fail "relative: a.pdf"

# Invisible: started under its own identifier, which is all it registers, and
# ended at close.
scenario invisible 0 "Компас загружен" -i "$winwork\\c.cdw"

# The window of the unpacked zip, as a user drives it: two drawings and a PDF
# dropped on its list (a real HDROP), F10; the drawings converted, then every
# PDF split, joined and sorted by format, and the window closing by itself
# ("-e") once KOMPAS is ended.
window="$work/Окно Ø×"
mkdir -p "$window"
echo drawing >"$window/a.cdw"
echo drawing >"$window/c.cdw"
# Three A4 sheets, as expected/window.files has them.
cp "$corpus/$(corpus_where "$DRAWING && pages == 3 && features ~ /,size-a4,/" | head -n 1)" \
  "$window/лист ×.pdf"
rm -f "$log"
win "$BUILD/tests/kompas-server/DropOnWindow.exe" "$(winepath -w "$scratch/vellumo-windows/vellumo.exe")" \
  -e -s -m -f -- "$winwork\\Окно Ø×\\a.cdw" "$winwork\\Окно Ø×\\лист ×.pdf" "$winwork\\Окно Ø×\\c.cdw"
code=$?
[ "$code" = 0 ] || fail "window: exit code $code, expected 0"
diff "$HERE/expected/window.log" <(calls) || fail "window: the COM calls differ from the expected ones"
if ! diff "$HERE/expected/window.files" <(listing "$window"); then
  fail "window: other files or pages than expected"
fi
for f in "$window"/*.pdf; do
  qpdf --check "$f" >/dev/null 2>&1 || fail "window: qpdf --check $f"
done
if grep -q '^kompas#82()' "$log" 2>/dev/null; then server_gone; fi

# Attached to a KOMPAS the user started: the chosen values stay (save), and
# at close only the mode is set back.
background_server
started_server
scenario attached 0 "Компас уже запущен" --color=black --clip=off --save-params "$winwork\\a.cdw"
stop_server

# Two runs in one program life: the first starts KOMPAS; the user ends it and
# starts his own; the second run attaches to that one, and closing leaves it
# running.
rm -f "$log" "$work"/*.pdf "$scratch/ready" "$scratch/go"
winscratch=$(winepath -w "$scratch")
timeout -k 10 "$WINE_TIMEOUT" wine "$BUILD/tests/kompas-server/TwoRunsClient.exe" \
  "$winwork\\a.cdw" "$winscratch\\ready" "$winscratch\\go" >"$scratch/status.txt" 2>&1 &
client=$!
for _ in $(seq 1200); do [ -e "$scratch/ready" ] && break; sleep 0.1; done
[ -e "$scratch/ready" ] || fail "two runs: the first run did not end"
stop_server
background_server
started_server
touch "$scratch/go"
wait "$client" || fail "two runs: exit code $?"
diff "$HERE/expected/two-runs.log" <(calls) || fail "two runs: the COM calls differ from the expected ones"
shows two-runs "Компас загружен"
shows two-runs "Компас уже запущен"
if grep -qF "Закрытие Компаса..." "$scratch/status.txt"; then fail "two runs: the user's KOMPAS was ended"; fi
stop_server

# Started by the link, but KOMPAS says it must keep running: not ended.
win "$SERVER" /regserver "$winlog" /keep-running || fail "registering the stand-in server"
scenario kept 0 "Компас загружен" "$winwork\\c.cdw"
stop_server

# The converter comes back empty: no entry is processed, KOMPAS is ended.
win "$SERVER" /regserver "$winlog" /no-converter || fail "registering the stand-in server"
scenario no-converter 1 "Ошибка конвертации" "$winwork\\a.cdw"
[ ! -e "$work/a.pdf" ] || fail "no-converter: a.pdf written"

# An error result after the converter was obtained ends the run, and KOMPAS
# gets its own parameters back.
echo drawing >"$work/error.cdw"
win "$SERVER" /regserver "$winlog" /fail-convert || fail "registering the stand-in server"
scenario convert-error 1 "Automation error 0x80004005" --resolution=300 \
  "$winwork\\a.cdw" "$winwork\\error.cdw" "$winwork\\c.cdw"

# KOMPAS not registered at all: connecting fails, nothing is called.
win "$SERVER" /unregserver || fail "unregistering the stand-in server"
scenario not-registered 1 "Ошибка загрузки Компаса" "$winwork\\a.cdw"

[ $failed = 0 ] && echo "end to end under Wine: all scenarios passed"
exit $failed
