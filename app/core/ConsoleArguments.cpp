/*
 * Turns the console program's arguments into settings, written straight into the caller's
 * BatchOptions, and into a ConsoleArguments result with the help and version flags, the first
 * error and the arguments passed on to the program. Radio options come from one table searched by
 * prefix; the other switches are compared one after another in ParseConsoleArguments. Parsing goes
 * on after an error, so options behind a bad one still take effect and the caller has to look at
 * the error field. The help lines are written apart from the table, so a changed value list has to
 * be changed in both.
 */
#include "ConsoleArguments.h"

#include <array>

namespace {
// An option choosing one item of a radio group, its values in menu order.
struct RadioOption {
    const char* prefix;
    std::vector<std::string> values;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*choose)(BatchOptions& options, int item);
};

// The position of a text in values is the item number: "--resolution=300" finds "300" at index 3
// and stores ResItem(3). The order of each list must stay in step with the item type it is cast
// to, since the cast checks nothing.
const std::array<RadioOption, 5>& RadioOptions() {
    static const std::array<RadioOption, 5> kOptions = {{
        {"--color=",
         {"kompas", "black", "view", "layer", "object"},
         [](BatchOptions& o, int item) { o.color = ColorItem(item); }},
        {"--clip=",
         {"kompas", "on", "off"},
         [](BatchOptions& o, int item) { o.clip = ClipItem(item); }},
        {"--grey=",
         {"kompas", "on", "off"},
         [](BatchOptions& o, int item) { o.greyScale = GreyScaleItem(item); }},
        {"--thin=",
         {"kompas", "on", "off"},
         [](BatchOptions& o, int item) { o.thinLines = ThinLinesItem(item); }},
        {"--resolution=",
         {"kompas", "96", "150", "300", "600"},
         [](BatchOptions& o, int item) { o.resolution = ResItem(item); }},
    }};
    return kOptions;
}

// Applies a radio option; false when argument is none. A value out of the
// list is reported in error.
bool ApplyRadio(const std::string& argument, BatchOptions& options, std::string& error) {
    for (const RadioOption& radio : RadioOptions()) {
        // rfind from position 0 can only match at the start, so this is a prefix test. "--color"
        // without its "=" matches no entry and ends as an unknown option.
        if (argument.rfind(radio.prefix, 0) != 0) continue;
        const std::string value = argument.substr(std::string(radio.prefix).size());
        for (size_t item = 0; item < radio.values.size(); ++item) {
            if (value == radio.values[item]) {
                radio.choose(options, int(item));
                return true;
            }
        }
        // The prefix matched but the value did not, as with "--clip=" and nothing behind it. The
        // result is still true, so that the caller reports this error and does not go on to treat
        // the argument as unknown.
        std::string allowed;
        for (const std::string& v : radio.values)
            allowed += (allowed.empty() ? "" : "|") + v;
        error = "invalid value in " + argument + " (expected " + allowed + ")";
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
        // The copy starts at i, so the mark itself is passed on too, behind the files already
        // collected.
        if (argument == "--") {
            // The rest are files, whatever they look like; the program's
            // command line stops taking switches at the same mark.
            parsed.program.insert(parsed.program.end(), arguments.begin() + long(i),
                                  arguments.end());
            break;
        }
        if (argument == "--password") {
            if (i + 1 < arguments.size()) {
                // Stepping i past the value keeps it from being parsed as a switch: "--password
                // --help" takes "--help" as the password and shows no help.
                options.passwords.push_back(arguments[++i]);
            } else if (parsed.error.empty()) {
                parsed.error = "--password needs a value";
            }
        } else if (argument.rfind("--password=", 0) == 0) {
            // 11 is the length of "--password="; with nothing behind it, an empty password is
            // added.
            options.passwords.push_back(argument.substr(11));
        } else if (argument == "-h" || argument == "--help") {
            parsed.help = true;
        } else if (argument == "--version") {
            parsed.version = true;
        } else if (argument == "--subfolders") {
            options.MISubFolders = true;
        } else if (argument == "--save-params") {
            options.MISaveConvParams = true;
        } else if (ApplyRadio(argument, options, error)) {
            // ApplyRadio leaves error empty on success, so this changes nothing then; otherwise
            // the first error of the command line is kept.
            if (parsed.error.empty()) parsed.error = error;
        } else if (argument.rfind("--", 0) == 0) {
            // Only two dashes make an unknown option. Something like "-x" falls through to the
            // program's arguments.
            if (parsed.error.empty()) parsed.error = "unknown option " + argument;
        } else {
            parsed.program.push_back(argument);
        }
    }
    return parsed;
}

std::vector<std::string> ConsoleHelpLines() {
    std::vector<std::string> lines = SwitchHelpLines();
    const char* const kConsoleLines[] = {
        "",
        "vellumo-cli [ключи] файлы и папки",
        "<папка> - Обработать файлы папки",
        "--subfolders - Учитывать вложенные папки",
        "--color=kompas|black|view|layer|object - Цвет: Настройки Компаса, Черный, "
        "Установл. для вида, Установл. для слоя, Установл. для объекта",
        "--clip=kompas|on|off - Настройки Компаса, Обрезать по формату, Не обрезать по формату",
        "--grey=kompas|on|off - Настройки Компаса, Оттенки серого, Нет оттенков серого",
        "--thin=kompas|on|off - Настройки Компаса, Все линии тонкие, Норм. толщина линий",
        "--resolution=kompas|96|150|300|600 - Настройки Компаса, Разрешение 96 ... 600",
        "--save-params - Сохранить настройки",
        "--password ПАРОЛЬ - Пароль для зашифрованных PDF (можно несколько; пробуются по "
        "очереди, затем пустой)",
        "-- - Дальше только файлы и папки",
        "-h, --help - Эта справка",
        "--version - Версия программы",
        "Код завершения: 0 - обработаны все строки, 3 - есть строки \"--- \" (файл не найден, "
        "не открылся или не обработан) или ошибки конвертации, 1 - ошибка загрузки Компаса, "
        "нет конвертера или не записан общий файл, 2 - не указаны файлы",
    };
    lines.insert(lines.end(), std::begin(kConsoleLines), std::end(kConsoleLines));
    return lines;
}
