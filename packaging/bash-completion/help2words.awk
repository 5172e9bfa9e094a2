# Reads what a program prints for --help and writes, as bash assignments,
# what its completion offers (the names prefixed with the variable prefix):
#   P_words     the switches (or the commands) that may start a word
#   P_options   per command, the options it takes (commands only)
#   P_values    per option, the values it takes ("--x=a|b" or "--x a|b")
#   P_takes     the options whose value is the next word
# Two forms of help are read: "SWITCHES - TEXT" lines ("-h, --help - ...",
# "--color=a|b - ...", "--password P - ...") and usage lines
# ("usage: prog command ARGS [--option V]...", continued by indented lines).

function quoted(text) { gsub(/'/, "'\\''", text); return "'" text "'" }

# Adds a word to a list once.
function add(list, word) {
    if (index(" " list " ", " " word " ") > 0) return list
    return list == "" ? word : list " " word
}

# Notes one option, with its value from the next token when that is a list.
function option(name, value, command) {
    if (index(name, "=") > 0) {
        values[substr(name, 1, index(name, "="))] = substr(name, index(name, "=") + 1)
        name = substr(name, 1, index(name, "="))
    } else if (value != "" && value != "|" && value !~ /^-/) {
        takes = add(takes, name)
        if (index(value, "|") > 0) values[name] = value
    }
    if (command == "") words = add(words, name)
    else options[command] = add(options[command], name)
}

/^[-].* - / {
    term = substr($0, 1, index($0, " - ") - 1)
    n = split(term, parts, /, /)
    for (i = 1; i <= n; i++) {
        split(parts[i], pair, / /)
        option(pair[1], pair[2], "")
    }
    next
}

/^usage: / || (/^[ \t]/ && usage) {
    usage = 1
    line = $0
    sub(/^usage: /, "", line)
    sub(/^[ \t]+/, "", line)
    gsub(/[][]|\.\.\./, " ", line)
    n = split(line, token, /[ \t]+/)
    first = 1
    if (token[1] == program) {
        first = 3
        command = token[2]
        if (command ~ /^-/) { command = ""; first = 2 }
        else words = add(words, command)
    }
    for (i = first; i <= n; i++)
        if (token[i] ~ /^--?[a-z]/) option(token[i], token[i + 1], command)
    next
}

{ usage = 0 }

END {
    print prefix "_words=" quoted(words)
    print prefix "_takes=" quoted(" " takes " ")
    # In a fixed order, so that every build writes the same file.
    sorted = "LC_ALL=C sort"
    print "declare -A " prefix "_options=()"
    fflush()
    for (c in options) print prefix "_options[" c "]=" quoted(options[c]) | sorted
    close(sorted)
    print "declare -A " prefix "_values=()"
    fflush()
    for (o in values) { v = values[o]; gsub(/\|/, " ", v); print prefix "_values[" o "]=" quoted(v) | sorted }
    close(sorted)
}
