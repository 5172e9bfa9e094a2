#!/bin/sh
# Makes a program's bash completion from what the program prints for --help.
# Usage: completion.sh PROGRAM NAME "EXTENSIONS" OUTPUT
# (EXTENSIONS: the file name extensions it takes, "pdf cdw")
set -eu
program=$1 name=$2 extensions=$3 output=$4
here=$(dirname "$0")
prefix=_$(echo "$name" | tr -c 'A-Za-z0-9\n' _)
# "pdf cdw" becomes "[pP][dD][fF]|[cC][dD][wW]": letter case does not count.
pattern=$(echo "$extensions" | sed -e 's/[a-z]/[&\u&]/g' -e 's/ /|/g')
data=$output.data
"$program" --help | awk -v program="$name" -v prefix="$prefix" -f "$here/help2words.awk" >"$data"
sed -e "s/@NAME@/$name/g" -e "s/@PREFIX@/$prefix/g" -e "s/@EXTENSIONS@/$pattern/g" \
    -e "/^@DATA@\$/{r $data" -e "d;}" "$here/completion.bash.in" >"$output"
rm -f "$data"
