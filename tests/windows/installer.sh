#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own beside the test
# run's, made anew for each run: it installs per machine with msiexec /qn exactly the files of the zip under
# Program Files\Vellumo, the programs run from there and carry the version
# in their version resources, the uninstall entry names the version, a later
# version replaces it in place, and msiexec /x removes every file. The
# licence is installed beside the programs, and nothing is put into the Linux
# user's desktop menu. Explorer starts the program: a "Send to" shortcut and a
# command on folders' context menu, both gone with the uninstall, as is the
# install folder from the machine's PATH; the uninstall entry shows the
# program's icon and the install folder.
# Usage: installer.sh MSI VERSION NEXT_MSI NEXT_VERSION ZIP
set -u
msi=$1 version=$2 next_msi=$3 next_version=$4 zip=$5
: "${WINEPREFIX:?the Wine prefix of the test run}"
# A machine that never had Vellumo: Wine's msiexec leaves the separator of a
# PATH entry it removes, and Wine's cmd stops its search at an empty entry,
# so a prefix that saw earlier runs would fail the PATH check for Wine's sake.
export WINEPREFIX=$WINEPREFIX-installer
wineserver -k 2>/dev/null
rm -rf "$WINEPREFIX"
timeout -k 10 600 wineboot -i >/dev/null 2>&1
timeout -k 10 300 wineserver -w
wineserver -p 2>/dev/null
trap 'wineserver -k 2>/dev/null' EXIT
root=$(cd "$(dirname "$0")/../.." && pwd)
licence=$root/LICENSE
folder="$WINEPREFIX/drive_c/Program Files/Vellumo"
# Windows puts a per-machine shortcut in the Start menu of all users; Wine
# puts it in the installing user's. "Send to" is the installing user's.
shortcuts() { # the folder the shortcut is in: "Start Menu/Programs", "SendTo"
    find "$WINEPREFIX/drive_c/ProgramData" "$WINEPREFIX/drive_c/users" \
        -path "*/$1/Vellumo.lnk" 2>/dev/null
}
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

msiexec() { # arguments...
    timeout -k 10 300 wine msiexec "$@" </dev/null >/dev/null 2>&1
}

# The values of the uninstall entries named Vellumo, one "name=value" line
# each ("reg query" puts four spaces between name, type and value).
uninstall_values() {
    timeout -k 10 60 wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s \
        2>/dev/null | tr -d '\r' | awk -F '    ' '
            /^HKEY/ { if (name == "Vellumo") printf "%s", values; name = ""; values = "" }
            NF >= 4 { values = values $2 "=" $4 "\n"; if ($2 == "DisplayName") name = $4 }
            END { if (name == "Vellumo") printf "%s", values }'
}
installed_versions() {
    uninstall_values | sed -n 's/^DisplayVersion=//p'
}

# A registry key and its subkeys as regedit exports them, in UTF-8 ("reg
# query" shows Cyrillic as "?"); nothing when there is no such key.
registry_export() { # key
    local file="$WINEPREFIX/drive_c/vellumo-test.reg"
    rm -f "$file"
    timeout -k 10 60 wine regedit /E 'C:\vellumo-test.reg' "$1" </dev/null >/dev/null 2>&1
    [ -f "$file" ] && iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r'
    rm -f "$file"
}
verb_key='HKEY_LOCAL_MACHINE\Software\Classes\Directory\shell\Vellumo'

# The entries of the machine's PATH, one a line.
machine_path() {
    timeout -k 10 60 wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
        /v Path 2>/dev/null | tr -d '\r' | awk -F '    ' '$2 == "Path" { print $4 }' |
        tr ';' '\n' | grep -v '^$'
}
path_before=$(machine_path)
path_installed=$(printf '%s\n%s' "$path_before" 'C:\Program Files\Vellumo\')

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
[ -n "$(unzip -Z1 "$zip" | grep -x '[^/]*/vellumo.exe')" ] || fail "the zip holds no vellumo.exe"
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
[ -n "$(shortcuts 'Start Menu/Programs')" ] || fail "no Start-menu shortcut"

# Explorer's "Send to" starts the program with the chosen files.
sendto=$(shortcuts SendTo)
if [ -z "$sendto" ]; then
    fail "no \"Send to\" shortcut named Vellumo"
elif ! strings -a "$sendto" | grep -qxF 'C:\Program Files\Vellumo\vellumo.exe'; then
    fail "the \"Send to\" shortcut does not start C:\\Program Files\\Vellumo\\vellumo.exe"
fi
# A folder's context menu joins the folder's PDFs and sorts them by format.
verb=$(registry_export "$verb_key")
for line in "[$verb_key]" \
    '@="Vellumo: объединить и распределить по форматам"' \
    '"MUIVerb"="Vellumo: объединить и распределить по форматам"' \
    "[$verb_key\\command]" \
    '@="\"C:\\Program Files\\Vellumo\\vellumo.exe\" -m -f \"%1\""'; do
    grep -qxF -- "$line" <<<"$verb" || fail "the folders' menu command has no line $line: $verb"
done
# Programs and Features: the program's icon and the install folder.
icon=$(uninstall_values | sed -n 's/^DisplayIcon=//p')
[ -n "$icon" ] && cmp -s "$(winepath -u "$icon" 2>/dev/null)" "$root/app/win32/vellumo.ico" ||
    fail "the uninstall entry's DisplayIcon \"$icon\" is not the program's icon"
location=$(uninstall_values | sed -n 's/^InstallLocation=//p')
[ "$location" = 'C:\Program Files\Vellumo\' ] ||
    fail "the uninstall entry's InstallLocation is \"$location\""
# The install folder is the last entry of the machine's PATH, so a console
# started now finds the programs by name.
[ "$(machine_path)" = "$path_installed" ] ||
    fail "the machine's PATH after the install: $(machine_path | paste -sd ';')"
said=$(cd / && timeout -k 10 60 wine cmd /c vellumo-cli.exe --version </dev/null 2>/dev/null | tr -d '\r')
[ "$said" = "vellumo-cli $version" ] || fail "cmd /c vellumo-cli.exe --version printed \"$said\""

# A later version takes the place of this one.
msiexec /i "$(winepath -w "$next_msi")" /qn || fail "msiexec /i $next_msi exited $?"
[ "$(installed_versions)" = "$next_version" ] ||
    fail "after the upgrade, uninstall entries: $(installed_versions)"
[ -f "$folder/vellumo-cli.exe" ] || fail "the upgrade removed vellumo-cli.exe"
[ "$(machine_path)" = "$path_installed" ] ||
    fail "the machine's PATH after the upgrade: $(machine_path | paste -sd ';')"

msiexec /x "$(winepath -w "$next_msi")" /qn || fail "msiexec /x exited $?"
left=$(find "$folder" 2>/dev/null; shortcuts 'Start Menu/Programs'; shortcuts SendTo)
[ -z "$left" ] || fail "left after msiexec /x: $left"
[ -z "$(registry_export "$verb_key")" ] || fail "the folders' menu command is left after msiexec /x"
[ "$(machine_path)" = "$path_before" ] ||
    fail "the machine's PATH after msiexec /x: $(machine_path | paste -sd ';')"
[ -z "$(installed_versions)" ] || fail "uninstall entries after msiexec /x: $(installed_versions)"
menu_after=$(user_menu)
[ "$menu_after" = "$menu_before" ] ||
    fail "the installs wrote into the user's menu: $(comm -13 <(echo "$menu_before") <(echo "$menu_after"))"

[ $failed -eq 0 ] && echo "installer: installs, upgrades and uninstalls"
exit $failed
