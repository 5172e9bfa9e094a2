// Runs of the built console front for its tests, and the sheet reports it
// writes read back.
#pragma once

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FixturePdf.h"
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

// The lines of a program's output.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A PDF of one page per size (width, height in points).
inline std::string SizedPdf(const std::vector<std::pair<double, double>>& pages) {
    FixturePdf pdf;
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(3 + i) + " 0 R ";
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                      " >>");
    for (size_t i = 0; i < pages.size(); ++i)
        pdf.Object(int(3 + i), "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
                                   std::to_string(pages[i].first) + " " +
                                   std::to_string(pages[i].second) + "] /Resources << >> >>");
    return pdf.Finish("/Root 1 0 R");
}

// Every file below folder, relative to it, in name order.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(folder).string());
    std::sort(files.begin(), files.end());
    return files;
}
