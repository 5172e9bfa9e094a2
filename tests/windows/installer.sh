#!/usr/bin/env bash
# The Windows installer under Wine, in the prefix the test run uses: it
# installs per machine with msiexec /qn exactly the files of the zip under
# Program Files\Vellumo, the programs run from there and carry the version
# in their version resources, the uninstall entry names the version, a later
# version replaces it in place, and msiexec /x removes every file. The
# licence is installed beside the programs, and nothing is put into the Linux
# user's desktop menu.
# Usage: installer.sh MSI VERSION NEXT_MSI NEXT_VERSION ZIP
set -u
msi=$1 version=$2 next_msi=$3 next_version=$4 zip=$5
: "${WINEPREFIX:?the Wine prefix of the test run}"
licence=$(cd "$(dirname "$0")/../.." && pwd)/LICENSE
folder="$WINEPREFIX/drive_c/Program Files/Vellumo"
# Windows puts a per-machine shortcut in the Start menu of all users; Wine
# puts it in the installing user's.
shortcuts() {
    find "$WINEPREFIX/drive_c/ProgramData" "$WINEPREFIX/drive_c/users" \
        -path '*/Start Menu/Programs/Vellumo.lnk' 2>/dev/null
}
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

msiexec() { # arguments...
    timeout -k 10 300 wine msiexec "$@" </dev/null >/dev/null 2>&1
}

# The uninstall entries named Vellumo, as "DisplayVersion" values.
installed_versions() {
    timeout -k 10 60 wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s \
        2>/dev/null | tr -d '\r' | awk '
            /^HKEY/ { name = ""; shown = "" }
            $1 == "DisplayName" { name = $3 }
            $1 == "DisplayVersion" { shown = $3 }
            name == "Vellumo" && shown != "" { print shown; name = "" }'
}

# The value of a string of an executable's version resource.
resource_string() { # file, name
    strings -el "$1" | grep -x -A1 "$2" | sed -n 2p
}

# What Wine's menu builder would write into the Linux user's own menu: the
# installs must leave it as it was.
user_menu() {
    find "${XDG_DATA_HOME:-$HOME/.local/share}/applications" "${XDG_CONFIG_HOME:-$HOME/.config}/menus" \
         "${XDG_DATA_HOME:-$HOME/.local/share}/icons" -newer "$msi" 2>/dev/null | sort
}
menu_before=$(user_menu)

[ -z "$(installed_versions)" ] || fail "Vellumo is installed before the test"
msiexec /i "$(winepath -w "$msi")" /qn || fail "msiexec /i $msi exited $?"

# Exactly the zip's files.
expected=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|.*/||' | sort | paste -sd ' ')
shown=$( (cd "$folder" 2>/dev/null && find . -type f | sed 's|^\./||' | sort | paste -sd ' '))
[ "$shown" = "$expected" ] || fail "installed \"$shown\", the zip holds \"$expected\""
cmp -s "$folder/LICENSE.txt" "$licence" || fail "the licence is not installed as LICENSE.txt"

help=$(timeout -k 10 60 wine "$folder/vellumo-cli.exe" --help 2>/dev/null | tr -d '\r')
case "$help" in
*"-e - "*) ;;
*) fail "the installed vellumo-cli.exe --help printed: $help" ;;
esac
for program in "$folder"/*.exe; do
    name=$(basename "$program" .exe)
    said=$(timeout -k 10 60 wine "$program" --version 2>/dev/null | tr -d '\r')
    [ "$said" = "$name $version" ] || fail "$name.exe --version printed \"$said\""
    for field in FileVersion ProductVersion; do
        [ "$(resource_string "$program" "$field")" = "$version" ] ||
            fail "$name.exe has no $field $version in its version resource"
    done
done
[ "$(installed_versions)" = "$version" ] || fail "uninstall entries: $(installed_versions)"
if [ -f "$folder/vellumo.exe" ]; then
    [ -n "$(shortcuts)" ] || fail "no Start-menu shortcut"
fi

# A later version takes the place of this one.
msiexec /i "$(winepath -w "$next_msi")" /qn || fail "msiexec /i $next_msi exited $?"
[ "$(installed_versions)" = "$next_version" ] ||
    fail "after the upgrade, uninstall entries: $(installed_versions)"
[ -f "$folder/vellumo-cli.exe" ] || fail "the upgrade removed vellumo-cli.exe"

msiexec /x "$(winepath -w "$next_msi")" /qn || fail "msiexec /x exited $?"
left=$(find "$folder" 2>/dev/null; shortcuts)
[ -z "$left" ] || fail "left after msiexec /x: $left"
[ -z "$(installed_versions)" ] || fail "uninstall entries after msiexec /x: $(installed_versions)"
menu_after=$(user_menu)
[ "$menu_after" = "$menu_before" ] ||
    fail "the installs wrote into the user's menu: $(comm -13 <(echo "$menu_before") <(echo "$menu_after"))"

[ $failed -eq 0 ] && echo "installer: installs, upgrades and uninstalls"
exit $failed
