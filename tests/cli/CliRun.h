// Runs of the built console front for its tests, and the sheet reports it
// writes read back.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs program with the arguments after the shell commands of before (a
// change of folder, limits), its standard error caught in the file errors.
inline CliResult RunCli(const std::string& before, const std::filesystem::path& program,
                        const std::vector<std::string>& arguments,
                        const std::filesystem::path& errors) {
    std::string command = before + ShellQuote(program.string());
    for (const std::string& argument : arguments)
        command += " " + ShellQuote(argument);
    CliResult result;
    result.out = RunCommand(command + " 2>" + ShellQuote(errors.string()), &result.code);
    result.err = ReadFileBytes(errors);
    return result;
}

// The rows of a CSV file without its header, split at commas (no field of
// the tests' reports needs quoting).
inline std::vector<std::vector<std::string>> CsvRows(const std::filesystem::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(ReadFileBytes(file));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream fieldsIn(line);
        for (std::string field; std::getline(fieldsIn, field, ',');)
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}
