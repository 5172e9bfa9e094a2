// Runs of the built console front for its tests.
#pragma once

#include <filesystem>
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
