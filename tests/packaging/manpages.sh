#!/usr/bin/env bash
# Renders each manual page the build made, as man shows it, and checks that
# groff has nothing to complain of and that the page holds the program's own
# version and help lines. Usage: manpages.sh PAGE.1.gz PROGRAM [PAGE PROGRAM]...
set -u
failed=0
while [ $# -ge 2 ]; do
    page=$1 program=$2
    shift 2
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | sed 's/  */ /g')
    version=$("$program" --version | awk '{ print $NF }')
    if [ -n "$warnings" ]; then
        echo "FAIL: $page: $warnings"
        failed=1
    fi
    for wanted in "$version" "EXIT STATUS" "EXAMPLES" \
                  "$("$program" --help | grep -m1 -- ' - \|^usage: ' | sed 's/^usage: //; s/ - .*//')"; do
        case "$text" in
        *"$wanted"*) ;;
        *) echo "FAIL: $page does not show \"$wanted\""; failed=1 ;;
        esac
    done
done
exit $failed
