/*
 * Writes the user's log of a finished run from its RunReport. RunLogText goes through the report
 * section by section, Outcome words what happened to one line of the list, and FormatTable lays
 * out the sheets per format. Causes arrive in English and pass through InRussian, which replaces
 * the phrases of kWords wherever they occur. The order of that table matters: "not a regular file"
 * is also the end of longer phrases, so it must stay below them.
 */
#include "RunLog.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "TextHelpers.h"

namespace {
// The causes as the run words them, and as the user reads them.
constexpr std::pair<const char*, const char*> kWords[] = {
    {"wrong or missing password", "неверный или не заданный пароль"},
    {"unsupported encryption", "шифрование не поддерживается"},
    {"not a PDF file", "не файл PDF"},
    {"damaged beyond repair (", "файл повреждён и не восстановлен ("},
    {"internal error (", "внутренняя ошибка ("},
    {"file not found", "файл не найден"},
    {"neither a PDF nor a KOMPAS document", "не PDF и не документ КОМПАС"},
    {"a folder, not a file", "папка, а не файл"},
    {"a FIFO, not a regular file", "канал, а не файл"},
    {"a device, not a regular file", "устройство, а не файл"},
    {"a socket, not a regular file", "сокет, а не файл"},
    {"not a regular file", "не обычный файл"},
    {"KOMPAS documents are converted on Windows only",
     "документы КОМПАС конвертируются только в Windows"},
    {"KOMPAS could not convert it", "КОМПАС не сконвертировал документ"},
    {"no pages", "в файле нет листов"},
    {"cannot write ", "не удалось записать "},
    {"no space left on device", "нет места на диске"},
    {"permission denied", "нет доступа"},
    {"read-only file system", "диск только для чтения"},
    {"file exists", "файл уже существует"},
    {"outline left out: ", "закладки файла не перенесены: "},
};

// Code points in UTF-8 text: the width of a column in a fixed-pitch font.
size_t Width(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "Формат" has 12 bytes
    // but a width of 6.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Sheets(int count) {
    return CountOf(count, "лист", "листа", "листов");
}

// The tests run from the strongest statement to the weakest: a known cause, then failed
// validation, then a run that ended before the line was processed, for which the run's status
// stands as the reason. Only a processed line lists its steps, and one without a recorded step is
// just "обработан".
std::string Outcome(const LineOutcome& line, const RunReport& run) {
    if (!line.why.empty()) return "пропущен: " + InRussian(line.why);
    if (!line.accepted) return "пропущен";
    if (!line.processed) return "не обработан: " + run.status;
    std::vector<std::string> steps;
    if (!line.converted.empty()) steps.push_back("сконвертирован в " + line.converted);
    if (line.sheetFiles > 0) steps.push_back("разбит на " + Sheets(line.sheetFiles));
    if (line.joinedSheets > 0) steps.push_back("объединён: " + Sheets(line.joinedSheets));
    if (steps.empty()) return "обработан";
    std::string text;
    for (const std::string& step : steps)
        text += (text.empty() ? "" : "; ") + step;
    return text;
}

// The table of the sheets per format, its columns padded to line up.
std::vector<std::string> FormatTable(const std::vector<FormatTotal>& formats) {
    // The header is an ordinary first row, so its words count towards the column widths too.
    std::vector<std::array<std::string, 4>> rows = {{"Формат", "Листов", "A4", "Файл"}};
    for (const FormatTotal& total : formats)
        rows.push_back({total.format, std::to_string(total.sheets),
                        FixedDecimals(total.a4Equivalents, 2), total.file});
    // Three widths for four columns: the file name comes last and needs no padding.
    std::array<size_t, 3> widths{};
    for (const auto& row : rows)
        for (size_t column = 0; column < widths.size(); ++column)
            widths[column] = std::max(widths[column], Width(row[column]));
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        // Padding goes by Width, not by bytes, or Cyrillic cells would come out too narrow. Under
        // "Формат" a cell "A4" gets 6 - 2 + 2 = 6 spaces.
        for (size_t column = 0; column < widths.size(); ++column)
            line += row[column] + std::string(widths[column] - Width(row[column]) + 2, ' ');
        lines.push_back(line + row[3]);
    }
    return lines;
}
} // namespace

// Replaces parts of the text, so a file name before the cause or details in brackets after it stay
// as they are.
std::string InRussian(const std::string& why) {
    std::string text = why;
    for (const auto& [english, russian] : kWords) {
        const std::string from = english;
        // The search goes on behind the inserted Russian text, whose length is counted in bytes as
        // string positions are.
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + std::char_traits<char>::length(russian)))
            text.replace(at, from.size(), russian);
    }
    return text;
}

// A report without lines counts as no run, whatever its status says. The count of written files is
// shown even when it is 0, while the formats and warnings sections are left out when empty.
std::string RunLogText(const RunReport& run) {
    if (run.lines.empty()) return "Обработка ещё не запускалась\n";
    std::string text = "Итог: " + run.status + "\n";
    if (!run.folder.empty()) text += "Папка: " + run.folder + "\n";

    text += "\nСтроки списка: " + std::to_string(run.lines.size()) + "\n";
    for (size_t i = 0; i < run.lines.size(); ++i) {
        const LineOutcome& line = run.lines[i];
        text += std::to_string(i + 1) + ". " + line.line + " — " + Outcome(line, run) + "\n";
    }

    text += "\nЗаписано файлов: " + std::to_string(run.written.size()) + "\n";
    // A page count of 0 marks the sheet report, which has no sheets to count.
    for (const WrittenFile& file : run.written)
        text += file.file + " — " + (file.pages > 0 ? Sheets(file.pages) : "отчёт о листах") + "\n";

    if (!run.formats.empty()) {
        text += "\nЛисты по форматам:\n";
        for (const std::string& line : FormatTable(run.formats))
            text += line + "\n";
    }
    if (!run.warnings.empty()) {
        text += "\nПредупреждения: " + std::to_string(run.warnings.size()) + "\n";
        for (const std::string& warning : run.warnings)
            text += InRussian(warning) + "\n";
    }
    return text;
}
