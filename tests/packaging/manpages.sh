#!/usr/bin/env bash
# Renders each manual page the build made, as man shows it, and checks that
# groff has nothing to complain of and that the page holds the program's own
# version and help lines. Each page is rendered twice: in a UTF-8 locale,
# where its Russian text must show as it is, and with no locale at all (man's
# ascii device), where that text must still be there, in Latin letters.
# Usage: manpages.sh PAGE.1.gz PROGRAM [PAGE PROGRAM]...
set -u
command -v man >/dev/null || { echo "FAIL: no man here (build.sh installs man-db)"; exit 1; }
failed=0

# program, a Russian phrase its help prints, that phrase in Latin letters
russian=("vellumo-cli|Эта справка|Eta spravka"
         "vellumo|Ключи запуска через командную строку|Klyuchi zapuska cherez komandnuyu stroku")

# page, what must be shown, rendering label, text
expect() {
    case "$4" in
    *"$2"*) ;;
    *) echo "FAIL: $1 ($3) does not show \"$2\""; failed=1 ;;
    esac
}

while [ $# -ge 2 ]; do
    page=$1 program=$2
    shift 2
    name=$(basename "$program")
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | sed 's/  */ /g')
    plain_warnings=$(env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE -u LC_MESSAGES MANWIDTH=200 \
                     man --warnings -l "$page" 2>&1 >/dev/null)
    plain=$(env -u LANG -u LANGUAGE -u LC_ALL -u LC_CTYPE -u LC_MESSAGES MANWIDTH=200 \
            man -l "$page" 2>/dev/null | sed 's/  */ /g')
    version=$("$program" --version | awk '{ print $NF }')
    if [ -n "$warnings" ]; then
        echo "FAIL: $page: $warnings"
        failed=1
    fi
    if [ -n "$plain_warnings" ]; then
        echo "FAIL: $page with no locale: $(head -n 3 <<<"$plain_warnings")"
        failed=1
    fi
    for wanted in "$version" "EXIT STATUS" "EXAMPLES" \
                  "$("$program" --help | grep -m1 -- ' - \|^usage: ' | sed 's/^usage: //; s/ - .*//')"; do
        expect "$page" "$wanted" "UTF-8" "$text"
        expect "$page" "$wanted" "no locale" "$plain"
    done
    for entry in "${russian[@]}"; do
        IFS='|' read -r who cyrillic latin <<<"$entry"
        [ "$who" = "$name" ] || continue
        expect "$page" "$cyrillic" "UTF-8" "$text"
        expect "$page" "$latin" "no locale" "$plain"
    done
done
exit $failed
