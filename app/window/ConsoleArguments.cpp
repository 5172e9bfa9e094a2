#include "ConsoleArguments.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "CommandLine.h"
#include "FileNames.h"
#include "OptionTable.h"
#include "PathText.h"
#include "TextHelpers.h"

namespace {
// The output folder given in the same argument.
constexpr char kOutputDirValue[] = "--output-dir=";

// Adds the passwords of file, one a line, to passwords; the empty line
// stands for nothing, since the empty password is tried anyway. False when
// the file cannot be read, with why in error; a password never shows in it.
bool ReadPasswordFile(const std::string& file, std::vector<std::string>& passwords,
                      std::string& error) {
    std::ifstream in(PathOfText(file), std::ios::binary);
    if (!in) {
        error = "cannot read password file " + file + ": " +
                PlainCause(std::error_code(errno, std::generic_category()));
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) passwords.push_back(line);
    }
    if (in.bad()) {
        error = "cannot read password file " + file;
        return false;
    }
    return true;
}

// Whether c, after a "-", is a short switch of the program's command line.
bool IsSwitchLetter(char c) {
    for (const OptionRow& row : OptionRows())
        if (row.switchText && row.switchText[1] == c && row.switchText[2] == '\0') return true;
    return false;
}

// Applies a console option of the option table: a check item's option, or
// "--group=value" choosing an item of a radio group. False when argument is
// none; a value out of the group's list is reported in error.
bool ApplyConsoleOption(const std::string& argument, BatchOptions& options, std::string& error) {
    for (const OptionRow& row : OptionRows()) {
        if (!row.consoleOption || row.kind == RowKind::rkCommand) continue;
        if (row.kind == RowKind::rkCheck) {
            if (argument != row.consoleOption) continue;
            options.*row.option = !row.consoleTurnsOff;
            return true;
        }
        const std::string prefix = std::string(row.consoleOption) + "=";
        if (argument.rfind(prefix, 0) != 0) continue;
        const std::string value = argument.substr(prefix.size());
        for (size_t item = 0; item < row.radio.values.size(); ++item) {
            if (value == row.radio.values[item]) {
                row.radio.choose(options, int(item));
                return true;
            }
        }
        // Appended piece by piece: a C string put in front of a temporary
        // std::string makes GCC 12 at -O3 warn falsely (-Wrestrict) inside
        // the standard library.
        std::string allowed;
        for (const char* v : row.radio.values) {
            if (!allowed.empty()) allowed += '|';
            allowed += v;
        }
        error = "invalid value in " + argument + " (expected " + allowed + ")";
        return true;
    }
    return false;
}

// Short switches, alone or bundled as getopt takes them: "-smf" is "-s -m
// -f". A letter that is no switch makes the whole argument an error rather
// than a file, as it would be anywhere; the error is told, else empty.
std::string TakeShortSwitches(const std::string& argument, ConsoleArguments& parsed) {
    std::vector<std::string> bundle;
    for (size_t at = 1; at < argument.size(); ++at) {
        const char letter = argument[at];
        if (letter == 'h') {
            parsed.help = true;
        } else if (IsSwitchLetter(letter)) {
            bundle.push_back(std::string("-") + letter);
        } else {
            std::string unknown = "unknown option -" + std::string(1, letter);
            if (argument.size() > 2) unknown += " in " + argument;
            if (IsAcceptedFile(argument))
                unknown += " (a file whose name begins with \"-\" goes after \"--\")";
            return unknown;
        }
    }
    parsed.program.insert(parsed.program.end(), bundle.begin(), bundle.end());
    return {};
}

// The console front's own flags; false when argument is none of them.
bool TakeFlag(const std::string& argument, ConsoleArguments& parsed) {
    bool ConsoleArguments::*flag = nullptr;
    if (argument == "-h" || argument == "--help") flag = &ConsoleArguments::help;
    if (argument == "--version") flag = &ConsoleArguments::version;
    if (argument == "--formats") flag = &ConsoleArguments::formats;
    if (argument == "--csv") flag = &ConsoleArguments::csv;
    if (argument == "--json") flag = &ConsoleArguments::json;
    if (!flag) return false;
    parsed.*flag = true;
    return true;
}

} // namespace

ConsoleArguments ParseConsoleArguments(const std::vector<std::string>& arguments,
                                       BatchOptions& options) {
    ConsoleArguments parsed;
    const auto fail = [&parsed](const std::string& error) {
        if (parsed.error.empty() && !error.empty()) parsed.error = error;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string error;
        if (argument == "--") {
            // The rest are files, whatever they look like; the program's
            // command line stops taking switches at the same mark.
            parsed.program.insert(parsed.program.end(), arguments.begin() + long(i),
                                  arguments.end());
            break;
        }
        if (argument == "--password" || argument == "--password-file" ||
            argument == kOutputDirSwitch) {
            if (i + 1 >= arguments.size()) {
                fail(argument + " needs a value");
            } else if (argument == kOutputDirSwitch) {
                options.outputDir = arguments[++i];
            } else if (argument == "--password") {
                options.passwords.push_back(arguments[++i]);
            } else if (!ReadPasswordFile(arguments[++i], options.passwords, error)) {
                fail(error);
            }
        } else if (argument.rfind(kOutputDirValue, 0) == 0) {
            options.outputDir = argument.substr(std::strlen(kOutputDirValue));
        } else if (argument.rfind("--password=", 0) == 0) {
            options.passwords.push_back(argument.substr(11));
        } else if (argument.rfind("--password-file=", 0) == 0) {
            if (!ReadPasswordFile(argument.substr(16), options.passwords, error)) fail(error);
        } else if (TakeFlag(argument, parsed)) {
            // (one of the front's own flags)
        } else if (ApplyConsoleOption(argument, options, error)) {
            fail(error);
        } else if (argument.rfind("--", 0) == 0) {
            fail("unknown option " + argument);
        } else if (argument.size() > 1 && argument[0] == '-') {
            fail(TakeShortSwitches(argument, parsed));
        } else {
            parsed.program.push_back(argument);
        }
    }
    return parsed;
}

std::vector<std::string> ConsoleHelpLines() {
    std::vector<std::string> lines = SwitchHelpLines();
    lines.push_back("");
    lines.push_back("vellumo-cli [ключи] файлы и папки");
    lines.push_back("<папка> - Обработать файлы папки");
    for (const OptionRow& row : OptionRows()) {
        if (!row.consoleOption) continue;
        if (row.kind == RowKind::rkCheck || row.kind == RowKind::rkCommand) {
            lines.push_back(std::string(row.consoleOption) + " - " +
                            (row.consoleTurnsOff ? "Выключить: " : "") + row.caption);
            continue;
        }
        std::string values, captions;
        for (size_t item = 0; item < row.radio.values.size(); ++item) {
            if (item) {
                values += '|';
                captions += ", ";
            }
            values += row.radio.values[item];
            captions += row.radio.captions[item];
        }
        lines.push_back(std::string(row.consoleOption) + "=" + values + " - " + captions);
    }
    const char* const kConsoleLines[] = {
        "--password ПАРОЛЬ - Пароль для зашифрованных PDF (можно несколько; пробуются по "
        "очереди, затем пустой)",
        "--password-file ФАЙЛ - Пароли из файла, по одному в строке (можно несколько; не видны "
        "в списке процессов)",
        "--output-dir ПАПКА - Папка для результатов: все выходные файлы пишутся в неё "
        "(создаётся, если её нет)",
        "-- - Дальше только файлы и папки",
        "-h, --help - Эта справка",
        "--version - Версия программы",
        "--csv - С --formats: строки отчёта по листам (CSV) вместо таблицы",
        "--json - С --formats: таблица в виде JSON",
        "Код завершения: 0 - всё обработано, 3 - обработано с предупреждениями (файл "
        "восстановлен, потеряны страницы, файл пропущен, ошибка конвертации), 1 - ошибка, "
        "2 - ошибка в ключах (в том числе неизвестный ключ) или не указаны файлы",
    };
    lines.insert(lines.end(), std::begin(kConsoleLines), std::end(kConsoleLines));
    return lines;
}
