/*
 * Describes the menu, tool bar, keys, switches and console options in one constant table, kRows,
 * and answers questions about it by scanning from the top. Lookups return pointers into the table
 * and OnToolBar works from a row's place in it, so a row has to be passed on by reference, not as
 * a copy. ApplySwitch and the radio groups' choose functions write to a BatchOptions; OptionsText
 * and SwitchHelpLines only read the table and turn it into text.
 */
#include "OptionTable.h"

#include <algorithm>
#include <array>

namespace {
// Item 0 of each conversion parameter group. OptionsText leaves item 0 out, so this caption never
// gets into its list.
constexpr const char* kKompas = "Настройки Компаса";

constexpr std::array<const char*, 5> kColors = {kKompas, "Черный", "Установл. для вида",
                                                "Установл. для слоя", "Установл. для объекта"};
// Runs parallel to the captions above: item 3 is "Установл. для слоя" in the menu and "layer" on
// the command line. An item added or moved has to change in both arrays and in the enumeration
// that the group's functions cast to, or a word would choose another item.
constexpr std::array<const char*, 5> kColorValues = {"kompas", "black", "view", "layer", "object"};
constexpr std::array<const char*, 3> kClips = {kKompas, "Обрезать по формату",
                                               "Не обрезать по формату"};
constexpr std::array<const char*, 3> kGreyScales = {kKompas, "Оттенки серого",
                                                    "Нет оттенков серого"};
constexpr std::array<const char*, 3> kThinLines = {kKompas, "Все линии тонкие",
                                                   "Норм. толщина линий"};
// Shared by the clip, grey and thin line groups: "on" is item 1, as in "Обрезать по формату", and
// "off" item 2, so their captions have to keep that order.
constexpr std::array<const char*, 3> kOnOff = {"kompas", "on", "off"};
constexpr std::array<const char*, 5> kResolutions = {kKompas, "Разрешение 96", "Разрешение 150",
                                                     "Разрешение 300", "Разрешение 600"};
constexpr std::array<const char*, 5> kResolutionValues = {"kompas", "96", "150", "300", "600"};
constexpr std::array<const char*, 3> kOrientations = {"Как в чертеже", "Книжная", "Альбомная"};
constexpr std::array<const char*, 3> kOrientationValues = {"drawn", "portrait", "landscape"};
constexpr std::array<const char*, 3> kReviews = {"Нет", "A3", "A4"};
constexpr std::array<const char*, 3> kReviewValues = {"none", "A3", "A4"};

// The kind decides which fields a row needs: an rkCheck row has option and caption, an rkRadio row
// all four parts of radio, and a row with a switch also option, hint and helpLine, since the
// functions below use these as they are. Keys must differ, as RowOfKey stops at the first match.
// Level 1 rows belong to the submenu row before them: MIConvParams holds five groups and
// MISaveConvParams, and MIOverwrite, at level 0, ends it. The F11 row has a button but no caption,
// hence no menu item.
const OptionRow kRows[] = {
    {.kind = RowKind::rkCommand,
     .name = "MIHelp",
     .caption = "Помощь по ключам запуска",
     .key = 1,
     .command = WindowCommand::wcHelp},
    {.kind = RowKind::rkCheck,
     .name = "MIAutoExit",
     .caption = "Автозакрытие программы",
     .key = 2,
     .button = "ToolButton1",
     .hint = "Автозакрытие программы после конвертации",
     .icon = ToolIcon::tiAutoExit,
     .option = &BatchOptions::MIAutoExit,
     .switchText = "-e",
     .helpLine = 1},
    {.kind = RowKind::rkCheck,
     .name = "MITopmost",
     .caption = "Поверх всех окон",
     .key = 3,
     .button = "ToolButton5",
     .hint = "Поверх всех окон",
     .icon = ToolIcon::tiTopmost,
     .option = &BatchOptions::MITopmost},
    {.kind = RowKind::rkCheck,
     .name = "MIInvisible",
     .caption = "Компас Invisible",
     .key = 4,
     .button = "ToolButton7",
     .hint = "Использовать Kompas Invisible",
     .icon = ToolIcon::tiInvisible,
     .option = &BatchOptions::MIInvisible,
     .switchText = "-i",
     .helpLine = 2},
    {.kind = RowKind::rkCheck,
     .name = "MISubFolders",
     .caption = "Учитывать вложенные папки",
     .option = &BatchOptions::MISubFolders,
     .consoleOption = "--subfolders"},
    {.kind = RowKind::rkCommand,
     .key = 11,
     .button = "ToolButton9",
     .hint = "Очистить список",
     .icon = ToolIcon::tiClear,
     .command = WindowCommand::wcClear},
    {.kind = RowKind::rkSeparator},
    {.kind = RowKind::rkSubmenu, .name = "MIConvParams", .caption = "Параметры конвертации"},
    {.kind = RowKind::rkRadio,
     .level = 1,
     .name = "MIColor",
     .consoleOption = "--color",
     .radio = {kColors, kColorValues, [](const BatchOptions& o) { return int(o.color); },
               [](BatchOptions& o, int item) { o.color = ColorItem(item); }}},
    {.kind = RowKind::rkRadio,
     .level = 1,
     .name = "MIClip",
     .consoleOption = "--clip",
     .radio = {kClips, kOnOff, [](const BatchOptions& o) { return int(o.clip); },
               [](BatchOptions& o, int item) { o.clip = ClipItem(item); }}},
    {.kind = RowKind::rkRadio,
     .level = 1,
     .name = "MIGreyScale",
     .consoleOption = "--grey",
     .radio = {kGreyScales, kOnOff, [](const BatchOptions& o) { return int(o.greyScale); },
               [](BatchOptions& o, int item) { o.greyScale = GreyScaleItem(item); }}},
    {.kind = RowKind::rkRadio,
     .level = 1,
     .name = "MIThinLines",
     .consoleOption = "--thin",
     .radio = {kThinLines, kOnOff, [](const BatchOptions& o) { return int(o.thinLines); },
               [](BatchOptions& o, int item) { o.thinLines = ThinLinesItem(item); }}},
    {.kind = RowKind::rkRadio,
     .level = 1,
     .name = "MIRes",
     .consoleOption = "--resolution",
     .radio = {kResolutions, kResolutionValues,
               [](const BatchOptions& o) { return int(o.resolution); },
               [](BatchOptions& o, int item) { o.resolution = ResItem(item); }}},
    {.kind = RowKind::rkCheck,
     .level = 1,
     .name = "MISaveConvParams",
     .caption = "Сохранить настройки",
     .option = &BatchOptions::MISaveConvParams,
     .consoleOption = "--save-params"},
    {.kind = RowKind::rkCheck,
     .name = "MIOverwrite",
     .caption = "Перезаписывать файлы",
     .key = 5,
     .button = "ToolButton6",
     .hint = "Перезаписывать существующие файлы PDF",
     .icon = ToolIcon::tiOverwrite,
     .option = &BatchOptions::MIOverwrite,
     .switchText = "-o",
     .helpLine = 7},
    {.kind = RowKind::rkCheck,
     .name = "MIExeSave",
     .caption = "Сохранять в папку программы",
     .key = 6,
     .button = "ToolButton2",
     .hint = "Сохранение PDF в папку c программой",
     .icon = ToolIcon::tiExeSave,
     .option = &BatchOptions::MIExeSave,
     .switchText = "-n",
     .helpLine = 3},
    {.kind = RowKind::rkCheck,
     .name = "MISplitPDF",
     .caption = "Разбить PDF на листы",
     .key = 7,
     .button = "ToolButton4",
     .hint = "Разбить PDF на листы",
     .icon = ToolIcon::tiSplit,
     .option = &BatchOptions::MISplitPDF,
     .switchText = "-s",
     .helpLine = 4},
    {.kind = RowKind::rkCheck,
     .name = "MIMergePDF",
     .caption = "Объединять файлы PDF",
     .key = 8,
     .button = "ToolButton3",
     .hint = "Объединять файлы PDF в один",
     .icon = ToolIcon::tiMerge,
     .option = &BatchOptions::MIMergePDF,
     .switchText = "-m",
     .helpLine = 5},
    {.kind = RowKind::rkCheck,
     .name = "MIDistrByFormat",
     .caption = "Распределять по форматам",
     .key = 9,
     .button = "ToolButton8",
     .hint = "Распределять листы по форматам в разных файлах",
     .icon = ToolIcon::tiFormats,
     .option = &BatchOptions::MIDistrByFormat,
     .switchText = "-f",
     .helpLine = 6},
    {.kind = RowKind::rkCheck,
     .name = "MIBookmarks",
     .caption = "Закладки в общих файлах",
     .option = &BatchOptions::MIBookmarks,
     .consoleOption = "--no-bookmarks",
     .consoleTurnsOff = true},
    {.kind = RowKind::rkSeparator},
    {.kind = RowKind::rkCommand,
     .name = "MIStartConv",
     .caption = "Запуск обработки",
     .key = 10,
     .button = "StartConv",
     .hint = "Запустить обработку",
     .icon = ToolIcon::tiStart,
     .command = WindowCommand::wcStart},
    {.kind = RowKind::rkCommand,
     .name = "MIFormats",
     .caption = "Форматы листов",
     .command = WindowCommand::wcFormats,
     .consoleOption = "--formats"},
    {.kind = RowKind::rkCheck,
     .name = "MIPageLabels",
     .caption = "Метки страниц",
     .option = &BatchOptions::MIPageLabels,
     .consoleOption = "--no-page-labels",
     .consoleTurnsOff = true},
    {.kind = RowKind::rkSubmenu, .name = "MIOrientation", .caption = "Ориентация листов"},
    {.kind = RowKind::rkRadio,
     .level = 1,
     .name = "MIOrient",
     .consoleOption = "--orient",
     .radio = {kOrientations, kOrientationValues,
               [](const BatchOptions& o) { return int(o.orientation); },
               [](BatchOptions& o, int item) { o.orientation = OrientItem(item); }}},
    {.kind = RowKind::rkSubmenu, .name = "MIReviewSet", .caption = "Уменьшенный комплект"},
    {.kind = RowKind::rkRadio,
     .level = 1,
     .name = "MIReview",
     .consoleOption = "--review",
     .radio = {kReviews, kReviewValues, [](const BatchOptions& o) { return int(o.review); },
               [](BatchOptions& o, int item) { o.review = ReviewItem(item); }}},
    {.kind = RowKind::rkSeparator},
    {.kind = RowKind::rkCommand,
     .name = "MIAddFiles",
     .caption = "Добавить файлы...",
     .command = WindowCommand::wcAddFiles},
    {.kind = RowKind::rkCommand,
     .name = "MIAddFolder",
     .caption = "Добавить папку...",
     .command = WindowCommand::wcAddFolder},
    {.kind = RowKind::rkCommand,
     .name = "MIOutputDir",
     .caption = "Папка для результатов...",
     .command = WindowCommand::wcOutputDir},
    {.kind = RowKind::rkCommand,
     .name = "MILog",
     .caption = "Журнал",
     .command = WindowCommand::wcLog},
    {.kind = RowKind::rkCommand,
     .name = "MIAbout",
     .caption = "О программе",
     .command = WindowCommand::wcAbout},
};
} // namespace

std::span<const OptionRow> OptionRows() {
    return kRows;
}

// Takes a tool button's name as well as a menu name, so "StartConv" and "MIStartConv" give the
// same row. The null tests pass over separators, which have neither, and keep null pointers out of
// the comparison.
const OptionRow* RowNamed(const std::string& name) {
    for (const OptionRow& row : kRows)
        if ((row.name && name == row.name) || (row.button && name == row.button)) return &row;
    return nullptr;
}

// Key 0 marks a row without a key and is refused; otherwise RowOfKey(0) would return MISubFolders,
// the first keyless row. RowOfKey(11) finds the row that clears the list, RowOfKey(12) nothing.
const OptionRow* RowOfKey(int key) {
    for (const OptionRow& row : kRows)
        if (key != 0 && row.key == key) return &row;
    return nullptr;
}

bool OnToolBar(const OptionRow& row) {
    if (row.kind != RowKind::rkSeparator) return row.button != nullptr;
    // The distance from the start of kRows is the row's index, which holds only for a row of the
    // table itself. Of the three separators the first two have buttons after them, StartConv being
    // the last one; the third has only menu rows after it and would leave a stray line at the tool
    // bar's end.
    const auto later = std::span(kRows).subspan(size_t(&row - kRows) + 1);
    return std::any_of(later.begin(), later.end(), [](const OptionRow& r) { return r.button; });
}

// The tab parts caption and key, as in "Разбить PDF на листы\tF7". The F11 row, having no caption,
// gives just the tab and the key, so it is for the caller to test caption before making a menu
// item.
std::string ItemText(const OptionRow& row) {
    std::string text = row.caption ? row.caption : "";
    if (row.key != 0) text += "\tF" + std::to_string(row.key);
    return text;
}

std::string HintText(const OptionRow& row) {
    std::string text = row.hint ? row.hint : "";
    if (row.key != 0) text += " (F" + std::to_string(row.key) + ")";
    return text;
}

// A bundle such as "-sm" matches no row and has to be split before it gets here. A repeated switch
// is accepted and changes nothing more. On false the options are untouched, so the caller can take
// the argument for something else.
bool ApplySwitch(const std::string& argument, BatchOptions& options) {
    for (const OptionRow& row : kRows) {
        if (!row.switchText || argument != row.switchText) continue;
        options.*row.option = true;
        return true;
    }
    return false;
}

// With black chosen as the color and merging the only check on, the text is "Черный, Объединять
// файлы PDF": the color comes first because its row stands higher. It is empty when nothing is on
// and each group is at item 0.
std::string OptionsText(const BatchOptions& options) {
    std::string text;
    const auto add = [&](const char* caption) {
        text += (text.empty() ? "" : ", ") + std::string(caption);
    };
    for (const OptionRow& row : kRows) {
        // The kind is tested first because option is null in rows of other kinds, and going
        // through a null member pointer is undefined.
        if (row.kind == RowKind::rkCheck && options.*row.option) add(row.caption);
        if (row.kind == RowKind::rkRadio && row.radio.chosen(options) != 0)
            add(row.radio.captions[size_t(row.radio.chosen(options))]);
    }
    return text;
}

// The help has an order of its own: "-o" is the third switch in the table, but its helpLine 7 puts
// it last, after "-f". The heading goes in first, so seven switches give eight lines, the second
// being "-e - Автозакрытие программы после конвертации".
std::vector<std::string> SwitchHelpLines() {
    std::vector<const OptionRow*> switches;
    for (const OptionRow& row : kRows)
        if (row.switchText) switches.push_back(&row);
    // std::sort promises no order among equals, so each switch needs a helpLine of its own.
    std::sort(switches.begin(), switches.end(),
              [](const OptionRow* a, const OptionRow* b) { return a->helpLine < b->helpLine; });
    std::vector<std::string> lines = {"Ключи запуска через командную строку:"};
    for (const OptionRow* row : switches)
        lines.push_back(std::string(row->switchText) + " - " + row->hint);
    return lines;
}
