// The main window's batch core, free of any window toolkit: the option set,
// the command line, the file list intake with its count, output file naming
// and the KOMPAS link. It reports to its window through BatchWindow, whose
// front calls the handlers below when the user acts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Automation.h"
#include "BatchOptions.h"
#include "BatchWindow.h"
#include "KompasLink.h"

class BatchCore {
public:
    // window and automation must outlive the core; programFolder is the folder
    // of the running executable, where "Сохранять в папку программы" writes.
    BatchCore(BatchWindow& window, Automation& automation, std::filesystem::path programFolder);
    BatchCore(const BatchCore&) = delete;
    BatchCore& operator=(const BatchCore&) = delete;

    BatchOptions& Options() { return options_; }
    const BatchOptions& Options() const { return options_; }

    // Activation of the main window with the command-line arguments after the
    // program name: switches turn their options on, and arguments with an
    // accepted extension are dropped on the list, unchanged, after all switches
    // were applied. True when the command line named files: the batch run is due.
    bool FormActivate(const std::vector<std::string>& arguments);

    // Files and folders dropped on the list, in the order they came: every
    // path with an accepted extension that the list does not hold yet (letter
    // case ignored) becomes a new line, and a folder adds its files with
    // accepted extensions, those of its sub-folders too with "Учитывать
    // вложенные папки" on.
    void rmFileDrop1FileDroped(const std::vector<std::string>& dropped);

    // The list's text changed: the count label shows its number of lines.
    void Memo1Change();
    // Empties the list.
    void ClearList();

    // The main window closes: lets go of KOMPAS, ending a KOMPAS the program
    // started when KOMPAS allows it.
    void FormClose();

    // The path a PDF output requested as requested is written to: moved into
    // the program's folder with "Сохранять в папку программы" on; with
    // "Перезаписывать файлы" off, the first of name, name_1, name_2, ... (name
    // without its extension, then ".pdf") that does not exist yet.
    std::string GetSaveFileName(const std::string& requested) const;

    // The sheet files pdf of pageCount pages is split into, sheet 1 first;
    // none for fewer than two pages. With "Сохранять в папку программы" on they
    // lie in the program's folder. Sheet files replace existing files.
    std::vector<std::string> SheetFileNames(const std::string& pdf, int pageCount) const;

private:
    std::vector<std::string> ListLines() const;
    void SetListLines(const std::vector<std::string>& lines);

    BatchWindow& window_;
    KompasLink kompas_;
    std::filesystem::path programFolder_;
    BatchOptions options_;
};
