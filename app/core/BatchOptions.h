// The option set of the main window: the check marks of the pop-up menu, which
// the tool buttons, the function keys and the command-line switches mirror,
// the five radio groups of conversion parameters and the radio groups of the
// joined files (their items, keys and switches are described in
// app/window/OptionTable). Nothing is stored:
// every start begins with the defaults below.
#pragma once

#include <string>
#include <vector>

#include "ConvParams.h"

// The radio groups of conversion parameters; the first item of each,
// "Настройки Компаса", leaves KOMPAS's own value alone.
enum class ColorItem { MIColor0, MIColor1, MIColor2, MIColor3, MIColor4 };
enum class ClipItem { MIClip0, MIClip1, MIClip2 };
enum class GreyScaleItem { MIGreyScale0, MIGreyScale1, MIGreyScale2 };
enum class ThinLinesItem { MIThinLines0, MIThinLines1, MIThinLines2 };
enum class ResItem { MIRes0, MIRes1, MIRes2, MIRes3, MIRes4 };

// The way the sheets of the format files stand ("Ориентация листов"): as
// drawn, all upright (portrait) or all lying (landscape).
enum class OrientItem { MIOrient0, MIOrient1, MIOrient2 };
// The reduced review set ("Уменьшенный комплект"): none, on A3 or on A4 paper.
enum class ReviewItem { MIReview0, MIReview1, MIReview2 };

// The order a run that joins writes its sheets in.
enum class JoinOrder {
    joListed,   // the list's, each file's sheets in their own order
    joByFormat, // sorted by format, one file per format beside the merged one
};

struct BatchOptions {
    bool MIAutoExit = false;      // "Автозакрытие программы", F2, "-e"
    bool MITopmost = true;        // "Поверх всех окон", F3
    bool MIInvisible = false;     // "Компас Invisible", F4, "-i"
    bool MISubFolders = false;    // "Учитывать вложенные папки"
    bool MIOverwrite = false;     // "Перезаписывать файлы", F5, "-o"
    bool MIExeSave = false;       // "Сохранять в папку программы", F6, "-n"
    bool MISplitPDF = false;      // "Разбить PDF на листы", F7, "-s"
    bool MIMergePDF = false;      // "Объединять файлы PDF", F8, "-m"
    bool MIDistrByFormat = false; // "Распределять по форматам", F9, "-f"
    bool MISaveConvParams = false; // "Сохранить настройки"
    bool MIBookmarks = true; // "Закладки в общих файлах", off by "--no-bookmarks"
    bool MIPageLabels = true; // "Метки страниц", off by "--no-page-labels"
    ColorItem color = ColorItem::MIColor0;
    ClipItem clip = ClipItem::MIClip0;
    GreyScaleItem greyScale = GreyScaleItem::MIGreyScale0;
    ThinLinesItem thinLines = ThinLinesItem::MIThinLines0;
    ResItem resolution = ResItem::MIRes0;
    OrientItem orientation = OrientItem::MIOrient0;
    ReviewItem review = ReviewItem::MIReview0;
    // Passwords tried, in order and before the empty one, on every PDF that
    // needs one. They are never shown.
    std::vector<std::string> passwords;
    // "Папка для результатов...", "--output-dir DIR"; empty: outputs beside their sources
    std::string outputDir;

    // The converter parameters the radio groups ask for.
    ConvParams ConversionParams() const;
    // Whether a run joins its PDFs (into the merged file, the format files
    // or both), and in which order.
    bool Joins() const { return MIMergePDF || MIDistrByFormat; }
    JoinOrder Order() const {
        return MIDistrByFormat ? JoinOrder::joByFormat : JoinOrder::joListed;
    }

    bool operator==(const BatchOptions&) const = default;
};
