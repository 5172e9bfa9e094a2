// The run log "Журнал": what the last batch run did with every line of the
// list, the files it wrote and the sheets per format, in words for the user.
#pragma once

#include <string>

#include "RunReport.h"

// The log's text, lines ended by "\n"; options: the options the run had, in
// the window's words (none: no such line); the sheets per format as a table
// whose columns line up in a fixed-pitch font.
std::string RunLogText(const RunReport& run, const std::string& options = {});

// A cause the run reports in English ("wrong or missing password",
// "damaged beyond repair (...)") in Russian words; a text it does not know
// stays as it is.
std::string InRussian(const std::string& why);
