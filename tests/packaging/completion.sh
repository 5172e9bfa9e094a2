#!/usr/bin/env bash
# Calls the bash completion functions made by the build as bash calls them
# (COMP_LINE and COMP_POINT set, COMPREPLY read back) and checks what they
# offer. Usage: completion.sh VELLUMO_CLI_COMPLETION VQPDF_COMPLETION
set -u
# shellcheck disable=SC1090
source "$1" && source "$2" || exit 1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub
touch a.pdf B.CDW c.spw d.txt e.pdf.bak

failed=0
# line, function, expected words (sorted, one line)
check() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    COMPREPLY=()
    "$2"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
    if [ "$got" != "$3" ]; then
        echo "FAIL: \"$1\": offered \"$got\", expected \"$3\""
        failed=1
    fi
}

COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
check 'vellumo-cli --resolution=' _vellumo_cli '150 300 600 96 kompas'
check 'vellumo-cli -m --color=b' _vellumo_cli 'black'
check 'vellumo-cli --res' _vellumo_cli '--resolution='
check 'vellumo-cli --s' _vellumo_cli '--save-params --subfolders'
check 'vellumo-cli --no' _vellumo_cli '--no-bookmarks'
check 'vellumo-cli --f' _vellumo_cli '--formats'
check 'vellumo-cli --password ' _vellumo_cli ''
check 'vellumo-cli -s ' _vellumo_cli 'B.CDW a.pdf c.spw sub'
check 'vellumo-cli -s a' _vellumo_cli 'a.pdf'
check 'vqpdf ' _vqpdf '--help --version extract info join remove rewrite'
check 'vqpdf re' _vqpdf 'remove rewrite'
check 'vqpdf join out.pdf --' _vqpdf '--bookmarks --password'
check 'vqpdf rewrite a.pdf b.pdf --encrypt aes' _vqpdf 'aes-128 aes-256'
check 'vqpdf info ' _vqpdf 'a.pdf sub'
# Where "=" does not break words, the whole word is offered.
COMP_WORDBREAKS=$' \t\n'
check 'vellumo-cli --grey=o' _vellumo_cli '--grey=off --grey=on'
exit $failed
