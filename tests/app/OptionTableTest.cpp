// The option table as the fronts show it: the menu and the tool bar in
// their order, every caption, hint and key, the radio groups and their
// items, the switch help, and which switch turns on which option. These are
// the texts byte for byte; the fronts' tests compare what they show with the
// table.
#include <gtest/gtest.h>

#include "OptionTable.h"

namespace {
using Strings = std::vector<std::string>;

TEST(OptionTableTest, MenuAndToolBarInOrderWithTheirTexts) {
    Strings menu, bar, hints;
    for (const OptionRow& row : OptionRows()) {
        if (row.kind == RowKind::rkSeparator) {
            menu.push_back("-");
            if (OnToolBar(row)) bar.push_back("-");
            continue;
        }
        if (row.kind == RowKind::rkRadio) {
            std::string group = std::string(row.name) + ":";
            for (const char* caption : row.radio.captions)
                group += std::string(" ") + caption + ";";
            menu.push_back(group);
            continue;
        }
        if (row.caption) menu.push_back(std::string(row.level ? "  " : "") + ItemText(row));
        if (row.button) {
            bar.push_back(row.button);
            hints.push_back(HintText(row));
        }
    }
    EXPECT_EQ(menu, (Strings{
                        "Помощь по ключам запуска\tF1",
                        "Автозакрытие программы\tF2",
                        "Поверх всех окон\tF3",
                        "Компас Invisible\tF4",
                        "Учитывать вложенные папки",
                        "-",
                        "Параметры конвертации",
                        "MIColor: Настройки Компаса; Черный; Установл. для вида; Установл. для "
                        "слоя; Установл. для объекта;",
                        "MIClip: Настройки Компаса; Обрезать по формату; Не обрезать по формату;",
                        "MIGreyScale: Настройки Компаса; Оттенки серого; Нет оттенков серого;",
                        "MIThinLines: Настройки Компаса; Все линии тонкие; Норм. толщина линий;",
                        "MIRes: Настройки Компаса; Разрешение 96; Разрешение 150; Разрешение "
                        "300; Разрешение 600;",
                        "  Сохранить настройки",
                        "Перезаписывать файлы\tF5",
                        "Сохранять в папку программы\tF6",
                        "Разбить PDF на листы\tF7",
                        "Объединять файлы PDF\tF8",
                        "Распределять по форматам\tF9",
                        "Закладки в общих файлах",
                        "-",
                        "Запуск обработки\tF10",
                        "Форматы листов",
                        "Метки страниц",
                        "Ориентация листов",
                        "MIOrient: Как в чертеже; Книжная; Альбомная;",
                        "Уменьшенный комплект",
                        "MIReview: Нет; A3; A4;",
                        "-",
                        "Добавить файлы...",
                        "Добавить папку...",
                        "Папка для результатов...",
                        "Журнал",
                        "О программе",
                    }));
    EXPECT_EQ(bar, (Strings{"ToolButton1", "ToolButton5", "ToolButton7", "ToolButton9", "-",
                            "ToolButton6", "ToolButton2", "ToolButton4", "ToolButton3",
                            "ToolButton8", "-", "StartConv"}));
    EXPECT_EQ(hints, (Strings{"Автозакрытие программы после конвертации (F2)",
                              "Поверх всех окон (F3)", "Использовать Kompas Invisible (F4)",
                              "Очистить список (F11)", "Перезаписывать существующие файлы PDF (F5)",
                              "Сохранение PDF в папку c программой (F6)",
                              "Разбить PDF на листы (F7)", "Объединять файлы PDF в один (F8)",
                              "Распределять листы по форматам в разных файлах (F9)",
                              "Запустить обработку (F10)"}));
}

TEST(OptionTableTest, SwitchHelpInItsOrder) {
    EXPECT_EQ(
        SwitchHelpLines(),
        (Strings{"Ключи запуска через командную строку:",
                 "-e - Автозакрытие программы после конвертации",
                 "-i - Использовать Kompas Invisible", "-n - Сохранение PDF в папку c программой",
                 "-s - Разбить PDF на листы", "-m - Объединять файлы PDF в один",
                 "-f - Распределять листы по форматам в разных файлах",
                 "-o - Перезаписывать существующие файлы PDF"}));
}

TEST(OptionTableTest, EachSwitchTurnsOnItsOwnOptionOnly) {
    const std::pair<const char*, bool BatchOptions::*> switches[] = {
        {"-e", &BatchOptions::MIAutoExit},  {"-n", &BatchOptions::MIExeSave},
        {"-m", &BatchOptions::MIMergePDF},  {"-s", &BatchOptions::MISplitPDF},
        {"-i", &BatchOptions::MIInvisible}, {"-f", &BatchOptions::MIDistrByFormat},
        {"-o", &BatchOptions::MIOverwrite},
    };
    for (const auto& [text, option] : switches) {
        BatchOptions options, expected;
        expected.*option = true;
        EXPECT_TRUE(ApplySwitch(text, options)) << text;
        EXPECT_EQ(options, expected) << text;
    }
    for (const char* other : {"-E", "-x", "--s", "-sm", "", "-"}) {
        BatchOptions options;
        EXPECT_FALSE(ApplySwitch(other, options)) << other;
        EXPECT_EQ(options, BatchOptions()) << other;
    }
}
TEST(OptionTableTest, OptionsTextNamesWhatIsOnAndTheRadioItemsChosenInMenuOrder) {
    BatchOptions options;
    EXPECT_EQ(OptionsText(options), "Поверх всех окон, Закладки в общих файлах, Метки страниц");
    options.MITopmost = options.MIBookmarks = options.MIPageLabels = false;
    EXPECT_EQ(OptionsText(options), "");
    options.resolution = ResItem::MIRes3;
    options.color = ColorItem::MIColor1;
    options.MIOverwrite = true;
    EXPECT_EQ(OptionsText(options), "Черный, Разрешение 300, Перезаписывать файлы");
}

} // namespace
