// How the last batch run ended, for fronts that report more than the status
// label (the console front turns it into its exit code).
#pragma once

enum class RunEnd {
    reNothing,     // the list was empty or no line passed validation
    reNoKompas,    // "Ошибка загрузки Компаса"
    reNoConverter, // "Ошибка конвертации" before any entry was processed
    reSummary      // the run went through and showed its summary
};

struct RunReport {
    RunEnd end = RunEnd::reNothing;
    int markedLines = 0;       // lines the validation marked with "--- "
    int failedConversions = 0; // documents KOMPAS did not convert
};
