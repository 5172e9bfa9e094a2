#!/bin/sh
# Makes a program's manual page from what the program itself prints: its
# version from --version and its options from --help, put into the page's
# template at @VERSION@ and at the line @HELP@. Writes the page gzipped.
# The page starts by saying it is UTF-8, so man hands it to groff through
# preconv whatever the reader's locale, and carries Latin stand-ins for its
# Cyrillic letters where the output device has none.
# Usage: manpage.sh PROGRAM TEMPLATE OUTPUT.gz
set -eu
program=$1 template=$2 output=$3
here=$(dirname "$0")
help=$output.help
version=$("$program" --version | awk '{ print $NF }')
"$program" --help | awk -f "$here/help2roff.awk" >"$help"
{
  printf '%s\n' '.\" -*- coding: UTF-8 -*-'
  cat "$here/cyrillic-fallback.roff"
  sed -e "s/@VERSION@/$version/g" -e "/^@HELP@\$/{r $help" -e "d;}" "$template"
} | gzip -9n >"$output"
rm -f "$help"
