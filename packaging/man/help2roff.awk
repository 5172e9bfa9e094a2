# Turns what a program prints for --help into the body of a manual page:
# "usage:" lines and the lines that continue them (indented) are kept as
# they are, a line "SWITCHES - TEXT" becomes a tagged paragraph, an empty
# line ends a paragraph, and any other line is a paragraph of its own.

function roff(text) {
    gsub(/\\/, "\\e", text)
    gsub(/-/, "\\-", text)
    if (text ~ /^[.']/) text = "\\&" text
    return text
}

function fill() {
    if (!filling) print ".fi"
    filling = 1
}

BEGIN { filling = 1 }

/^usage: / || (/^[ \t]/ && !filling) {
    if (filling) print ".PP\n.nf"
    filling = 0
    # Under the first line, the others as far in as they are.
    line = $0
    sub(/^usage: |^       /, "", line)
    print "\\fB" roff(line) "\\fR"
    next
}

/^$/ { fill(); next }

/^[-<].* - / {
    fill()
    split_at = index($0, " - ")
    print ".TP"
    print "\\fB" roff(substr($0, 1, split_at - 1)) "\\fR"
    print roff(substr($0, split_at + 3))
    next
}

{
    fill()
    print ".PP"
    print roff($0)
}

END { fill() }
