#!/usr/bin/env bash
# Completes lines in a real interactive bash on a terminal (script(1) gives
# it one) with bash-completion loaded and the completion scripts made by the
# build, as a user pressing Tab would, and checks what the functions offer.
# Each script's function is wrapped to write the line and COMPREPLY to a file
# when bash calls it. Usage: completion.sh VELLUMO_CLI_COMPLETION VQPDF_COMPLETION
set -u
helpers=/usr/share/bash-completion/bash_completion
[ -r "$helpers" ] || { echo "FAIL: no $helpers (build.sh installs bash-completion)"; exit 1; }
command -v script >/dev/null || { echo "FAIL: no script(1) (util-linux)"; exit 1; }
cli=$(realpath "$1") vqpdf=$(realpath "$2")

work=$(mktemp -d)
files=$work/files
mkdir -p "$files/sub" "$files/sub dir"
(cd "$files" && touch a.pdf B.CDW c.spw d.txt e.pdf.bak "Лист 1.pdf" "Лист 2.cdw" "Лист 3.txt" "it's.pdf")

cat >"$work/rc" <<RC
source $helpers
source $cli
source $vqpdf
_probe() {
    "\$1"
    { printf '%s\n' "\$COMP_LINE"; ((\${#COMPREPLY[@]})) && printf '%s\n' "\${COMPREPLY[@]}"; } >"$work/offered.new"
    mv "$work/offered.new" "$work/offered"
}
_probe_cli() { _probe _vellumo_cli; }
_probe_vqpdf() { _probe _vqpdf; }
complete -F _probe_cli vellumo-cli
complete -F _probe_vqpdf vqpdf
# Where "=" does not break words.
keep_equals() { COMP_WORDBREAKS=\${COMP_WORDBREAKS//=}; }
bind 'set bell-style none'
PS1='\$ '
cd "$files"
RC

# The terminal's keys come through a pipe kept open for the whole session;
# the locale is UTF-8, as a user's would be, so readline takes Cyrillic keys
# as letters.
mkfifo "$work/keys"
LC_ALL=C.UTF-8 TERM=dumb timeout 900 script -qfec "bash --rcfile $work/rc --noprofile -i" /dev/null \
    <"$work/keys" >"$work/terminal" 2>&1 &
session=$!
exec 3>"$work/keys"
# However the script ends, the session ends too: bash is told to exit, and
# whatever still runs is stopped.
finish() {
    printf '\025exit\n' >&3 2>/dev/null
    exec 3>&-
    sleep 0.5
    kill "$session" 2>/dev/null
    wait "$session" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

failed=0
# Sends a line and Tab, each time after Ctrl-U, until bash has called the
# function on that line (keys typed before readline has the terminal are
# lost; a slow bash may still be on an earlier line) or 20 s have passed.
complete_line() {
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        printf '\025%s\t' "$1" >&3
        sleep 0.2
        [ -e "$work/offered" ] && [ "$(head -n 1 "$work/offered")" = "$1" ] && return 0
    done
    return 1
}

# line, the words expected (sorted, joined by "|")
check() {
    local got
    if ! complete_line "$1"; then
        echo "FAIL: \"$1\": bash never called the completion; the terminal showed:"
        tail -c 400 "$work/terminal"; echo
        failed=1
        return
    fi
    # (Readline shows a word offered twice once.)
    got=$(sed 1d "$work/offered" | LC_ALL=C sort -u | paste -sd '|')
    if [ "$got" != "$2" ]; then
        echo "FAIL: \"$1\": offered \"$got\", expected \"$2\""
        failed=1
    fi
}

check 'vellumo-cli --resolution=' '150|300|600|96|kompas'
check 'vellumo-cli -m --color=b' 'black'
check 'vellumo-cli --res' '--resolution='
check 'vellumo-cli --s' '--save-params|--subfolders'
check 'vellumo-cli --no' '--no-bookmarks|--no-page-labels'
check 'vellumo-cli --review=' 'A3|A4|none'
check 'vellumo-cli --or' '--orient='
check 'vellumo-cli --f' '--formats'
check 'vellumo-cli --password ' ''
check 'vellumo-cli --password=x' ''
# A password file may have any name.
check 'vellumo-cli --password-file Лист\ ' 'Лист 1.pdf|Лист 2.cdw|Лист 3.txt'
check 'vellumo-cli --password-file=d' 'd.txt'
# An output folder is a folder.
check 'vellumo-cli --output-dir ' 'sub|sub dir'
check 'vellumo-cli --output-dir=s' 'sub|sub dir'
check 'vellumo-cli -s ' "B.CDW|a.pdf|c.spw|it's.pdf|sub|sub dir|Лист 1.pdf|Лист 2.cdw"
check 'vellumo-cli -s a' 'a.pdf'
# Names with a space or a quote, typed escaped or quoted.
check 'vellumo-cli Лист\ ' 'Лист 1.pdf|Лист 2.cdw'
check 'vellumo-cli -m Лист\ 1' 'Лист 1.pdf'
check 'vellumo-cli "Лист 2' 'Лист 2.cdw'
check 'vellumo-cli sub\ ' 'sub dir'
check 'vellumo-cli "sub ' 'sub dir'
check 'vqpdf info sub\ d' 'sub dir'
check "vellumo-cli it\\'" "it's.pdf"
check 'vqpdf ' '--help|--version|extract|info|join|remove|rewrite'
check 'vqpdf re' 'remove|rewrite'
check 'vqpdf join out.pdf --' '--bookmarks|--password'
check 'vqpdf rewrite a.pdf b.pdf --encrypt aes' 'aes-128|aes-256'
check 'vqpdf info ' "a.pdf|it's.pdf|sub|sub dir|Лист 1.pdf"
check 'vqpdf info Лист\ ' 'Лист 1.pdf'
# Where "=" does not break words, the whole word is offered.
printf '\025keep_equals\n' >&3
check 'vellumo-cli --grey=o' '--grey=off|--grey=on'
exit $failed
