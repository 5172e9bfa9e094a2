// The console front's own command-line options, beside the program's
// switches: the sub-folder search and the conversion parameter groups of the
// menu, which the desktop window sets by hand.
#pragma once

#include <string>
#include <vector>

#include "BatchOptions.h"

struct ConsoleArguments {
    bool help = false;                // "-h" or "--help"
    bool version = false;             // "--version"
    bool formats = false;             // "--formats": the sheets' formats, nothing written
    bool csv = false;                 // "--csv": with --formats, the sheet rows as CSV
    bool json = false;                // "--json": with --formats, the table as JSON
    std::string error;                // the first option that was not understood, with why
    std::vector<std::string> program; // what the program's command line takes
};

// Sorts the arguments after the program name: the console options set their
// menu items in options, as do the passwords and "--output-dir DIR" (or
// "--output-dir=DIR") theirs, and every other argument goes on, in order, to the
// program's command line (switches, files and folders). Short switches may
// be bundled ("-smf" is "-s -m -f"). An unknown option, short or long, a value
// out of its list or a password file that cannot be read is an error; after
// "--" every argument goes on as it is.
ConsoleArguments ParseConsoleArguments(const std::vector<std::string>& arguments,
                                       BatchOptions& options);

// The help text: the help box's lines, then the console options.
std::vector<std::string> ConsoleHelpLines();
