/*
 * Sorts the console arguments in one pass: known options change the batch options or set a flag,
 * and the rest is kept in order for the program's own command line. Fixed words are tested before
 * the option table. Parsing goes on after a mistake, but the first error text is the one kept. The
 * help is built from the same table rows that the parser matches.
 */
#include "ConsoleArguments.h"

#include "OptionTable.h"

namespace {
// Applies a console option of the option table: a check item's option, or
// "--group=value" choosing an item of a radio group. False when argument is
// none; a value out of the group's list is reported in error.
bool ApplyConsoleOption(const std::string& argument, BatchOptions& options, std::string& error) {
    for (const OptionRow& row : OptionRows()) {
        // Command rows are passed over because they carry no setting; --formats, which belongs to
        // one, is tested by the caller.
        if (!row.consoleOption || row.kind == RowKind::rkCommand) continue;
        if (row.kind == RowKind::rkCheck) {
            if (argument != row.consoleOption) continue;
            // --subfolders stores true here, while --no-bookmarks has consoleTurnsOff set and
            // stores false.
            options.*row.option = !row.consoleTurnsOff;
            return true;
        }
        // The equals sign is part of the prefix, so a bare --color matches no row and ends as an
        // unknown option.
        const std::string prefix = std::string(row.consoleOption) + "=";
        if (argument.rfind(prefix, 0) != 0) continue;
        const std::string value = argument.substr(prefix.size());
        for (size_t item = 0; item < row.radio.values.size(); ++item) {
            if (value == row.radio.values[item]) {
                row.radio.choose(options, int(item));
                return true;
            }
        }
        std::string allowed;
        for (const char* v : row.radio.values)
            allowed += (allowed.empty() ? "" : "|") + std::string(v);
        error = "invalid value in " + argument + " (expected " + allowed + ")";
        // True although the value was refused: the option itself was recognised, and error carries
        // the reason. With false the caller would report --clip=maybe as an unknown option instead
        // of listing kompas|on|off.
        return true;
    }
    return false;
}
} // namespace

ConsoleArguments ParseConsoleArguments(const std::vector<std::string>& arguments,
                                       BatchOptions& options) {
    ConsoleArguments parsed;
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
        if (argument == "--password") {
            if (i + 1 < arguments.size()) {
                // Stepping i here consumes the value, so a password that begins with dashes, or is
                // "--" itself, is not examined as an option.
                options.passwords.push_back(arguments[++i]);
            } else if (parsed.error.empty()) {
                parsed.error = "--password needs a value";
            }
        } else if (argument.rfind("--password=", 0) == 0) {
            // 11 is the length of "--password=".
            options.passwords.push_back(argument.substr(11));
        } else if (argument == "-h" || argument == "--help") {
            parsed.help = true;
        } else if (argument == "--version") {
            parsed.version = true;
        } else if (argument == "--formats") {
            parsed.formats = true;
        } else if (argument == "--csv") {
            parsed.csv = true;
        } else if (ApplyConsoleOption(argument, options, error)) {
            // On success error is still empty, so this assignment changes nothing.
            if (parsed.error.empty()) parsed.error = error;
        } else if (argument.rfind("--", 0) == 0) {
            if (parsed.error.empty()) parsed.error = "unknown option " + argument;
        } else {
            // Words with a single dash, such as -e, arrive here too and are tried as switches
            // later by ApplyCommandLine.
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
            // For the row that turns its option off, the line reads "--no-bookmarks - Выключить:
            // Закладки в общих файлах".
            lines.push_back(std::string(row.consoleOption) + " - " +
                            (row.consoleTurnsOff ? "Выключить: " : "") + row.caption);
            continue;
        }
        std::string values, captions;
        for (size_t item = 0; item < row.radio.values.size(); ++item) {
            values += (item ? "|" : "") + std::string(row.radio.values[item]);
            captions += (item ? ", " : "") + std::string(row.radio.captions[item]);
        }
        lines.push_back(std::string(row.consoleOption) + "=" + values + " - " + captions);
    }
    const char* const kConsoleLines[] = {
        "--password ПАРОЛЬ - Пароль для зашифрованных PDF (можно несколько; пробуются по "
        "очереди, затем пустой)",
        "-- - Дальше только файлы и папки",
        "-h, --help - Эта справка",
        "--version - Версия программы",
        "--csv - С --formats: строки отчёта по листам (CSV) вместо таблицы",
        "Код завершения: 0 - всё обработано, 3 - обработано с предупреждениями (файл "
        "восстановлен, потеряны страницы, файл пропущен, ошибка конвертации), 1 - ошибка, "
        "2 - ошибка в ключах или не указаны файлы",
    };
    lines.insert(lines.end(), std::begin(kConsoleLines), std::end(kConsoleLines));
    return lines;
}
