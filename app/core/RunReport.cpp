/*
 * Turns the way a run ended, with its marks, failures and warnings, into one exit code.
 */
#include "RunReport.h"

int RunExitCode(const RunReport& run) {
    switch (run.end) {
    case RunEnd::reSummary:
        return run.markedLines > 0 || run.failedConversions > 0 || run.failedFiles > 0 ||
                       !run.warnings.empty()
                   ? 3
                   : 0;
    case RunEnd::reNoKompas:
    case RunEnd::reNoConverter:
    case RunEnd::reWriteFailed:
    case RunEnd::reNothingJoined:
    case RunEnd::reFolderUnwritable:
    case RunEnd::reError:
        return 1;
    // Leaves the switch: marked lines tell a list without usable lines from an empty one.
    case RunEnd::reNothing:
        break;
    }
    return run.markedLines > 0 ? 3 : 2;
}
