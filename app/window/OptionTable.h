// The window's description, free of any window toolkit: one row per option
// and per command, telling its menu item, key, tool button, hint,
// command-line switch, help line and console option. The console help, the
// Qt window and the Win32 window are all built from it, so an option is
// added by adding its row.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "BatchOptions.h"

// What a row stands for.
enum class RowKind {
    rkCheck,     // an option, on or off: a check item, maybe a check button
    rkCommand,   // an action: a plain item and/or a button
    rkSeparator, // a separator in the menu and on the tool bar
    rkSubmenu,   // a submenu holding the rows of level 1 that follow it
    rkRadio      // a radio group of the submenu, followed by a separator
};

// The tool buttons' pictures. This list is the only one: the Win32 window's
// picture strip (app/win32/toolbar.bmp) holds them in this order, as
// app/win32/make_icons.py, which reads this list, draws them, and the Qt
// window names a picture of its style for each (a switch the compiler checks).
enum class ToolIcon {
    tiNone,
    tiAutoExit,
    tiTopmost,
    tiInvisible,
    tiClear,
    tiOverwrite,
    tiExeSave,
    tiSplit,
    tiMerge,
    tiFormats,
    tiStart,
};
inline constexpr int kToolIconCount = int(ToolIcon::tiStart);

// The actions of command rows.
enum class WindowCommand {
    wcNone,
    wcHelp,
    wcStart,
    wcClear,
    wcFormats,
    wcAddFiles,
    wcAddFolder,
    wcOutputDir,
    wcLog,
    wcAbout,
};

// The items of a radio group, in menu order; the first one is the default
// (for a conversion parameter "Настройки Компаса", which leaves KOMPAS's own
// value alone).
struct RadioItems {
    std::span<const char* const> captions;
    // The console option's value for each item, in the same order.
    std::span<const char* const> values;
    int (*chosen)(const BatchOptions& options);
    void (*choose)(BatchOptions& options, int item);
};

struct OptionRow {
    RowKind kind = RowKind::rkSeparator;
    int level = 0;                 // 0 the pop-up menu, 1 inside the submenu above
    const char* name = nullptr;    // the menu item ("MIAutoExit"), or the radio group ("MIColor")
    const char* caption = nullptr; // the menu caption; none: the row has no menu item
    int key = 0;                   // function key number (1 for F1), 0 none
    const char* button = nullptr;  // the tool button ("ToolButton1"), none: no button
    const char* hint = nullptr;    // what the button does; its hint adds the key
    ToolIcon icon = ToolIcon::tiNone;              // the button's picture
    bool BatchOptions::*option = nullptr;          // rkCheck
    WindowCommand command = WindowCommand::wcNone; // rkCommand
    const char* switchText = nullptr;              // the command-line switch ("-e")
    int helpLine = 0;                              // where the switch stands in the help (1 first)
    const char* consoleOption = nullptr; // the console front's option ("--subfolders", "--color")
    bool consoleTurnsOff = false;        // the console option turns the option off, not on
    RadioItems radio{};                  // rkRadio
};

// Every row, in menu order; the tool bar shows the rows with a button in
// the same order, and both show the separators.
std::span<const OptionRow> OptionRows();

// The row of a check item, menu item or radio group by its name; nullptr when none.
const OptionRow* RowNamed(const std::string& name);
// The row acting on function key number key (1 for F1); nullptr when none.
const OptionRow* RowOfKey(int key);

// Whether the tool bar shows row: a row with a button, or a separator
// that buttons follow.
bool OnToolBar(const OptionRow& row);

// The menu caption as shown, with the key after a tab when the row has one.
std::string ItemText(const OptionRow& row);
// The hint of the row's tool button: what it does and its key.
std::string HintText(const OptionRow& row);

// Turns on the option of a command-line switch ("-e", "-i", ..., compared
// whole and case-sensitive); a switch never turns an option off. False when
// argument is no switch.
bool ApplySwitch(const std::string& argument, BatchOptions& options);

// The options that are on and the radio items chosen other than the first,
// by their menu captions in menu order, separated by ", ".
std::string OptionsText(const BatchOptions& options);

// The help box "Помощь по ключам запуска": its caption and its lines.
inline constexpr char kHelpCaption[] = "Помощь по ключам запуска";
std::vector<std::string> SwitchHelpLines();
