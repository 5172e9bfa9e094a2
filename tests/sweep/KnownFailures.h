// The files the sweep finds fault with today, each with what is wrong.
#pragma once

#include <map>
#include <string>

// File ("qpdf-suite/<name>" or "corpus/<name>") to a short reason.
const std::map<std::string, std::string>& KnownSweepFailures();
