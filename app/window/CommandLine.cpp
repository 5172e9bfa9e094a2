#include "CommandLine.h"

#include <filesystem>

#include "BatchCore.h"
#include "FileNames.h"
#include "OptionTable.h"
#include "PlatformStream.h"
#include "VellumoVersion.h"

bool ApplyCommandLine(BatchCore& core, const std::vector<std::string>& arguments) {
    std::vector<std::string> dropped;
    bool switches = true;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (switches && argument == "--") {
            switches = false;
            continue;
        }
        // The folder after it is no file or folder to process.
        if (switches && argument == kOutputDirSwitch) {
            if (i + 1 < arguments.size()) core.Options().outputDir = arguments[++i];
            continue;
        }
        if (switches) ApplySwitch(argument, core.Options());
        std::error_code error;
        if (IsAcceptedFile(argument) || std::filesystem::is_directory(PathOfText(argument), error))
            dropped.push_back(argument);
    }
    if (dropped.empty()) return false;
    core.rmFileDrop1FileDroped(dropped);
    return true;
}

std::string ShellAnswer(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // After the mark, even --help is a file name.
        if (argument == "--") break;
        if (argument == "--version") return std::string("vellumo ") + kVellumoVersion + "\n";
        if (argument == "--help") {
            std::string text;
            for (const std::string& line : SwitchHelpLines())
                text += line + "\n";
            return text;
        }
    }
    return {};
}
