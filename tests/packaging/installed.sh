#!/usr/bin/env bash
# Installs the build into a scratch root and checks what a distribution reads
# of it beside the programs: the AppStream metadata (as appstreamcli
# validates it, alone and with the desktop entry and icon it names), the
# desktop entry (as desktop-file-validate sees it, hints included) and the
# copyright file, which must carry the project's licence.
# Usage: installed.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
for tool in appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null || { echo "FAIL: no $tool (build.sh installs it)"; exit 1; }
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

copyright=$root/usr/share/doc/vellumo/copyright
grep -qx 'License: MIT' "$copyright" || fail "$copyright does not name the MIT licence"
# Debian's format indents the text by one space and marks empty lines with ".".
[ "$(awk 'text { sub(/^ /, ""); sub(/^\.$/, ""); print } /^License: MIT$/ && blank { text = 1 }
          { blank = ($0 == "") }' "$copyright")" = \
  "$(sed '1,/^Copyright/d' "$source/LICENSE" | sed '/./,$!d')" ] ||
    fail "$copyright does not hold the text of LICENSE"
grep -q "Copyright: 2026-2027 Vellumo developers" "$copyright" || fail "$copyright: no copyright line"

if [ -e "$build/app/vellumo" ]; then
    metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null)
    desktop=$root/usr/share/applications/vellumo.desktop
    [ -f "$metainfo" ] || { fail "no metainfo file installed under /usr/share/metainfo"; exit 1; }
    said=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $said"
    said=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $said"
    said=$(desktop-file-validate "$desktop" 2>&1)
    [ -z "$said" ] || fail "desktop-file-validate: $said"
    grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "$metainfo: no MIT project licence"
    grep -q '<launchable type="desktop-id">vellumo.desktop</launchable>' "$metainfo" ||
        fail "$metainfo does not name the desktop entry"
fi
exit $failed
