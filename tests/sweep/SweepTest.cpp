// The sweep over every real file we have: qpdf-suite's hundreds of odd and
// damaged files and the corpus. Each file that opens is rewritten (vqpdf
// rewrite) and split into one file per sheet (vellumo-cli -s; a one-page file
// through vqpdf extract), and every file written must
// - pass qpdf --check cleanly, unless qpdf finds errors in the source itself,
//   which a faithful copy may carry; a warning qpdf gives for the source too
//   is the source's own and allowed;
// - have the pages we report: the rewrite all of them, each sheet one, and we
//   report no fewer pages than the peer that finds fewest (for qpdf-suite the
//   lesser of qpdf's and mutool's counts, for the corpus the pages its
//   manifest says are reachable, else qpdf's count);
// - draw every page exactly as the source draws it, pixel for pixel, in
//   pdftoppm and in mutool (grey, at a low resolution), form fields allowed
//   for as CompareRenders says.
// A file we do not open is a failure when a peer finds pages in it; files
// that need a password we do not have, in an encryption we do not read, or
// with no page any peer finds are left out, counted and named.
// Files that fail today are listed in KnownFailures.cpp; the sweep fails on a
// file that fails and is not listed, and on a listed file that passes.
//
// Every step runs in a process of its own under a time limit, so a crash or
// a hang fails its file and not the run; files are swept by a pool of threads
// (as many as the machine has, or VELLUMO_SWEEP_JOBS).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "CorpusExt.h"
#include "CorpusFilters.h"
#include "KnownFailures.h"
#include "PeerTools.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A step of ours (open, rewrite, split) or of a peer on one file: a file
// pdftoppm hangs on costs one thread this long.
constexpr int kSeconds = 120;
// The resolution pages are compared at: small pictures, still fine enough
// that a lost line or glyph changes pixels.
constexpr int kDpi = 20;

// A file to sweep, whichever folder it is from.
struct SweepSource {
    std::string name; // "qpdf-suite/<file>" or "corpus/<file>"
    fs::path path;
    std::string password;
    // qpdf --check finds errors in the source (or qpdf fails on it): what we
    // write from it is not held to the check.
    bool checkFails = false;
    // The fewest pages a peer that opens the file finds; -1 when none does.
    int peerPages = -1;
};

std::vector<SweepSource> Sources() {
    std::vector<SweepSource> sources;
    for (const CorpusExtFile& file : QpdfSuiteFiles()) {
        SweepSource source;
        source.name = "qpdf-suite/" + file.file;
        source.path = file.path;
        source.checkFails = file.qpdfCheckExit != 0 && file.qpdfCheckExit != 3;
        for (const int pages : {file.qpdfPages, file.mutoolPages})
            if (pages >= 0 && (source.peerPages < 0 || pages < source.peerPages))
                source.peerPages = pages;
        sources.push_back(source);
    }
    // Corpus files whose password is not published are left out, counted.
    for (const CorpusFile& file : CorpusFilesWhere([](const CorpusFile&) { return true; })) {
        SweepSource source;
        source.name = "corpus/" + file.file;
        source.path = file.path;
        source.password = file.userPassword == "?" ? "?" : PasswordBytes(file, file.userPassword);
        source.checkFails = file.peerCheck == "error";
        const int reachable = ReachablePages(file);
        source.peerPages = reachable >= 0 ? reachable : ListedPages(file);
        if (file.pages == "-") source.peerPages = -1;
        sources.push_back(source);
    }
    return sources;
}

// What became of a file: swept, or left out for a reason of its own.
enum class Fate { Swept, PasswordUnknown, EncryptionUnread, PagesNowhere };

struct Outcome {
    Fate fate = Fate::Swept;
    std::string why;                     // of a file left out
    std::vector<std::string> problems;   // of a swept file (or one we fail to open)
    std::vector<std::string> uncompared; // renderers that could not judge the file
    int carried = 0;                     // written files with only the source's own warnings
    std::optional<std::set<std::string>> sourceWarnings;
    int pages = 0;
};

struct Ran {
    std::string output;
    int exitCode = -1;
};

Ran Run(const std::string& command) {
    Ran ran;
    ran.output = RunCommand(WithTimeout(kSeconds, command) + " 2>&1", &ran.exitCode);
    return ran;
}

std::string PasswordArgument(const SweepSource& source) {
    return source.password.empty() ? std::string()
                                   : "--password " + ShellQuote(source.password) + " ";
}

// The line of a tool's messages that says what is wrong (the first that
// names a warning or an error, else the first), its folders left out, shortened.
std::string FirstLine(const std::string& text) {
    static const std::regex telling("WARNING|ERROR|[Ee]rror|qpdf: |vqpdf: |vellumo-cli: ");
    static const std::regex folders(R"((/[^/\s:()]*)+/)");
    std::istringstream lines(text);
    std::string first, preferred;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (first.empty()) first = line;
        if (preferred.empty() && std::regex_search(line, telling)) preferred = line;
    }
    std::string line = std::regex_replace(preferred.empty() ? first : preferred, folders, "");
    if (line.size() > 160) line = line.substr(0, 157) + "...";
    return line;
}

// What a failed run of ours says: a stop, a crash or its message.
std::string Failed(const std::string& step, const Ran& ran) {
    if (ran.exitCode == 124 || ran.exitCode == 137) return step + ": timed out";
    if (ran.exitCode > 128)
        return step + ": crashed (signal " + std::to_string(ran.exitCode - 128) + ")";
    return step + ": exit " + std::to_string(ran.exitCode) + ": " + FirstLine(ran.output);
}

// Page numbers as a short list: "2, 5, 7 and 3 more".
std::string PageList(const std::vector<int>& pages) {
    std::string text;
    for (size_t i = 0; i < pages.size() && i < 5; ++i)
        text += (i ? ", " : "") + std::to_string(pages[i]);
    if (pages.size() > 5) text += " and " + std::to_string(pages.size() - 5) + " more";
    return text;
}

// How a picture differs from the expected one: not drawn at all, or the
// share of its pixels that differ.
std::string HowDifferent(const std::string& expected, const std::string& actual) {
    if (actual.empty()) return "not drawn";
    const double share = PixelDifference(expected, actual);
    if (share >= 1) return "another size";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%% of pixels", 100 * share);
    return text;
}

// What qpdf warns of, each warning without the place it names (file,
// objects, offsets) or any number, so that the same defect in the source and
// in a copy of it, where the objects have other numbers, read alike.
std::set<std::string> WarningsOf(const std::string& output) {
    std::set<std::string> warnings;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("WARNING: ");
        if (at == std::string::npos) continue;
        line = line.substr(at + 9);
        const size_t place = line.rfind("): ");
        if (place != std::string::npos) line = line.substr(place + 3);
        std::string text;
        for (const char c : line)
            if (!std::isdigit(static_cast<unsigned char>(c))) text += c;
        warnings.insert(text);
    }
    return warnings;
}

// qpdf's judgement of a written file: clean, unless the source has errors of
// its own. A warning qpdf gives for the source too (a content stream that
// does not parse, stream data that does not decode) is the source's defect,
// which a faithful copy keeps: it is allowed, and counted.
void CheckWritten(const SweepSource& source, const fs::path& written, const std::string& what,
                  int pages, Outcome& outcome) {
    const QpdfVerdict verdict = CheckAndCountWithQpdf(written, source.password, kSeconds);
    if (verdict.exitCode == 124) {
        outcome.problems.push_back(what + ": qpdf --check timed out");
        return;
    }
    bool sound = source.checkFails || verdict.exitCode == 0;
    if (!sound && verdict.exitCode == 3) {
        if (!outcome.sourceWarnings)
            outcome.sourceWarnings = WarningsOf(CheckWithQpdf(source.path, source.password).output);
        const std::set<std::string> warnings = WarningsOf(verdict.output);
        sound = !warnings.empty() &&
                std::includes(outcome.sourceWarnings->begin(), outcome.sourceWarnings->end(),
                              warnings.begin(), warnings.end());
        outcome.carried += sound;
    }
    if (!sound)
        outcome.problems.push_back(what + ": qpdf --check exit " +
                                   std::to_string(verdict.exitCode) + ": " +
                                   FirstLine(verdict.output));
    if (verdict.pages != pages && !(source.checkFails && verdict.pages < 0))
        outcome.problems.push_back(what + ": qpdf counts " + std::to_string(verdict.pages) +
                                   " pages, not " + std::to_string(pages));
}

// The written pages drawn by the renderer exactly as the source's: the
// rewrite's page by page, each sheet as its page. Pages the renderer cannot
// draw in the source are not compared; a renderer that finds another number
// of pages in the source than we do is not asked at all (which page would be
// which is not known).
//
// Form fields: where the form asks for /NeedAppearances, or a field's widget
// has no appearance stream, both renderers make the widget's picture
// themselves from the field's value, its default appearance and the form's
// resources, each its own way; a page copy that is faithful to the page need
// not carry the document's form with it. Such a page that differs is drawn
// again by pdftoppm with the annotations hidden, which must then match; mutool
// cannot hide them and leaves such a page out, counted. Widgets that have
// their own appearance streams are drawn from them and compared like the rest.
void CompareRenders(Renderer renderer, const SweepSource& source, const fs::path& rewrite,
                    const std::vector<fs::path>& sheets, Outcome& outcome,
                    std::optional<std::set<int>>& fieldPages) {
    RenderOptions options;
    options.dpi = kDpi;
    options.seconds = kSeconds;
    options.password = source.password;
    const std::string name = RendererName(renderer);
    int exitCode = -1;
    const std::vector<std::string> expected =
        RenderAllPages(renderer, source.path, options, &exitCode);
    if (static_cast<int>(expected.size()) != outcome.pages) {
        outcome.uncompared.push_back(name + " draws " + std::to_string(expected.size()) + " of " +
                                     std::to_string(outcome.pages) + " pages (exit " +
                                     std::to_string(exitCode) + ")");
        return;
    }
    const std::vector<std::string> rewritten =
        RenderAllPages(renderer, rewrite, options, &exitCode);
    if (exitCode == 124) outcome.problems.push_back("rewrite: " + name + " timed out");
    const std::vector<std::string> drawn = RenderFirstPages(renderer, sheets, options);

    // Whether the written page (a page of the rewrite, or a sheet) is drawn
    // like page page of the source, once form fields are allowed for.
    auto alike = [&](int page, bool same, const fs::path& written, int writtenPage) {
        if (same) return true;
        // A written page that differs is drawn once more, alone: on a busy
        // machine a run of the renderer can fail to start or be stopped,
        // which leaves its pictures out.
        const size_t i = static_cast<size_t>(page - 1);
        RenderOptions single = options;
        single.page = writtenPage;
        const auto again = RenderAllPages(renderer, written, single);
        if (again.size() == 1 && again.front() == expected[i]) return true;
        // A renderer may draw a page of a damaged file one way after the
        // pages before it and another way alone (what it keeps of fonts it
        // met earlier): the source's page is then drawn alone too.
        single.page = page;
        const auto alone = RenderAllPages(renderer, source.path, single);
        if (again.size() == 1 && alone.size() == 1 && again.front() == alone.front()) return true;
        if (!fieldPages) fieldPages = PagesWithFieldsDrawnAnew(source.path, source.password);
        if (fieldPages->count(page) == 0) return false;
        if (renderer == Renderer::Mupdf) {
            outcome.uncompared.push_back(name + ": page " + std::to_string(page) +
                                         " has form fields drawn anew");
            return true;
        }
        RenderOptions hidden = options;
        hidden.hideAnnotations = true;
        hidden.page = page;
        const auto before = RenderAllPages(renderer, source.path, hidden);
        hidden.page = writtenPage;
        const auto after = RenderAllPages(renderer, written, hidden);
        return !before.empty() && before == after;
    };
    std::vector<int> differing;
    for (int page = 1; page <= outcome.pages; ++page) {
        const size_t i = static_cast<size_t>(page - 1);
        if (!alike(page, i < rewritten.size() && rewritten[i] == expected[i], rewrite, page))
            differing.push_back(page);
    }
    if (!differing.empty())
        outcome.problems.push_back(
            "rewrite: " + name + " draws page " + PageList(differing) + " differently (page " +
            std::to_string(differing[0]) + ": " +
            HowDifferent(expected[static_cast<size_t>(differing[0] - 1)],
                         static_cast<size_t>(differing[0] - 1) < rewritten.size()
                             ? rewritten[static_cast<size_t>(differing[0] - 1)]
                             : std::string()) +
            ")");
    differing.clear();
    for (size_t i = 0; i < sheets.size() && i < expected.size(); ++i) {
        const int page = static_cast<int>(i) + 1;
        if (!alike(page, drawn[i] == expected[i], sheets[i], 1)) differing.push_back(page);
    }
    if (!differing.empty()) {
        const size_t first = static_cast<size_t>(differing[0] - 1);
        outcome.problems.push_back("sheets: " + name + " draws sheet " + PageList(differing) +
                                   " differently (sheet " + std::to_string(differing[0]) + ": " +
                                   HowDifferent(expected[first], drawn[first]) + ")");
    }
}

// The sheet files of the source: vellumo-cli -s on a copy of it in a folder
// of its own (it writes beside the source), or vqpdf extract for a one-page
// file, which the split leaves alone.
std::vector<fs::path> Split(const SweepSource& source, const TempDir& dir, int pages,
                            Outcome& outcome) {
    std::vector<fs::path> sheets;
    if (pages == 1) {
        const fs::path sheet = dir / "sheet.pdf";
        const Ran ran = Run(std::string(VELLUMO_VQPDF) + " extract " + PasswordArgument(source) +
                            ShellQuote(source.path.string()) + " 1 " + ShellQuote(sheet.string()));
        if (ran.exitCode != 0 && ran.exitCode != 3)
            outcome.problems.push_back(Failed("extract", ran));
        else
            sheets.push_back(sheet);
        return sheets;
    }
    const fs::path folder = dir / "split";
    fs::create_directory(folder);
    fs::copy_file(source.path, folder / "in.pdf");
    const Ran ran = Run(std::string(VELLUMO_CLI) + " -s " + PasswordArgument(source) + "-- " +
                        ShellQuote(folder.string()));
    if (ran.exitCode != 0 && ran.exitCode != 3) {
        outcome.problems.push_back(Failed("split", ran));
        return sheets;
    }
    if (ran.output.find("--- ") != std::string::npos)
        outcome.problems.push_back("split: skipped: " + FirstLine(ran.output));
    // Sheet numbers are padded to the width of the largest: in_p01.pdf.
    const std::string width = std::to_string(pages);
    for (int page = 1; page <= pages; ++page) {
        std::string number = std::to_string(page);
        number.insert(0, width.size() - number.size(), '0');
        const fs::path sheet = folder / ("in_p" + number + ".pdf");
        if (!fs::exists(sheet)) break;
        sheets.push_back(sheet);
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        files += entry.path().filename() != "in.pdf";
    if (files != pages || static_cast<int>(sheets.size()) != pages)
        outcome.problems.push_back("split: " + std::to_string(files) + " files, " +
                                   std::to_string(sheets.size()) + " sheets in order, for " +
                                   std::to_string(pages) + " pages");
    return sheets;
}

Outcome Sweep(const SweepSource& source) {
    Outcome outcome;
    if (source.password == "?") {
        outcome.fate = Fate::PasswordUnknown;
        outcome.why = "password not published";
        return outcome;
    }
    TempDir dir;
    const Ran info = Run(std::string(VELLUMO_VQPDF) + " info " + PasswordArgument(source) +
                         ShellQuote(source.path.string()));
    if (info.exitCode != 0 && info.exitCode != 3) {
        const std::string message = FirstLine(info.output);
        if (info.exitCode == 1 && message.find("assword") != std::string::npos) {
            outcome.fate = Fate::PasswordUnknown;
            outcome.why = message;
        } else if (info.exitCode == 1 &&
                   message.find("Unsupported encryption") != std::string::npos) {
            outcome.fate = Fate::EncryptionUnread;
            outcome.why = message;
        } else if (info.exitCode == 1 && source.peerPages <= 0) {
            // No peer finds a page in it either: a file with nothing to
            // copy may be refused.
            outcome.fate = Fate::PagesNowhere;
            outcome.why = message;
        } else {
            outcome.problems.push_back(Failed("open", info));
        }
        return outcome;
    }
    const size_t at = info.output.find("pages: ");
    outcome.pages = at == std::string::npos ? -1 : std::atoi(info.output.c_str() + at + 7);
    if (outcome.pages < source.peerPages)
        outcome.problems.push_back("open: " + std::to_string(outcome.pages) +
                                   " pages, a peer finds " + std::to_string(source.peerPages));
    if (outcome.pages <= 0) return outcome;

    const fs::path rewrite = dir / "rewrite.pdf";
    const Ran rewritten =
        Run(std::string(VELLUMO_VQPDF) + " rewrite " + PasswordArgument(source) +
            ShellQuote(source.path.string()) + " " + ShellQuote(rewrite.string()));
    const bool haveRewrite = rewritten.exitCode == 0 || rewritten.exitCode == 3;
    if (!haveRewrite) outcome.problems.push_back(Failed("rewrite", rewritten));
    const std::vector<fs::path> sheets = Split(source, dir, outcome.pages, outcome);

    if (haveRewrite) CheckWritten(source, rewrite, "rewrite", outcome.pages, outcome);
    std::vector<int> unsound;
    std::string firstUnsound;
    for (size_t i = 0; i < sheets.size(); ++i) {
        Outcome sheet;
        sheet.sourceWarnings = outcome.sourceWarnings;
        CheckWritten(source, sheets[i], "sheet", 1, sheet);
        outcome.sourceWarnings = sheet.sourceWarnings;
        outcome.carried += sheet.carried;
        if (sheet.problems.empty()) continue;
        unsound.push_back(static_cast<int>(i) + 1);
        if (firstUnsound.empty()) firstUnsound = sheet.problems.front();
    }
    if (!unsound.empty())
        outcome.problems.push_back("sheets " + PageList(unsound) + ": " + firstUnsound);

    if (haveRewrite) {
        std::optional<std::set<int>> fieldPages;
        for (const Renderer renderer : {Renderer::Poppler, Renderer::Mupdf})
            CompareRenders(renderer, source, rewrite, sheets, outcome, fieldPages);
    }
    return outcome;
}

// Sweeps the sources with a few threads; the outcomes in the sources' order.
std::vector<Outcome> SweepAll(const std::vector<SweepSource>& sources) {
    std::vector<Outcome> outcomes(sources.size());
    // The processors a machine reports may be more than it grants (a
    // container's share): a few threads keep every step well inside its
    // time limit.
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
    if (const char* jobs = std::getenv("VELLUMO_SWEEP_JOBS"))
        threads = std::max(1, std::atoi(jobs));
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < sources.size();) {
                // What the test itself cannot do (start a process, make a
                // folder) fails the file it was at, not the run.
                try {
                    outcomes[i] = Sweep(sources[i]);
                } catch (const std::runtime_error& error) {
                    outcomes[i] = Outcome();
                    outcomes[i].problems.push_back(std::string("sweep: ") + error.what());
                }
            }
        });
    for (std::thread& thread : pool)
        thread.join();
    return outcomes;
}

} // namespace

TEST(Sweep, EveryFileThatOpensIsWrittenSoundWithItsPagesDrawnAlike) {
    ASSERT_TRUE(QpdfAvailable()) << "qpdf is needed";
    ASSERT_EQ(RunCommand("pdftoppm -v 2>&1 >/dev/null | grep -c pdftoppm").substr(0, 1), "1")
        << "pdftoppm is needed";
    ASSERT_EQ(RunCommand("mutool -v 2>&1 | grep -c mutool").substr(0, 1), "1")
        << "mutool is needed";
    const std::vector<SweepSource> sources = Sources();
    ASSERT_GT(sources.size(), 700u);

    const auto started = std::chrono::steady_clock::now();
    const std::vector<Outcome> outcomes = SweepAll(sources);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();

    const std::map<std::string, std::string>& known = KnownSweepFailures();
    std::map<Fate, std::vector<std::string>> leftOut;
    std::set<std::string> named;
    int swept = 0, failing = 0;
    std::ostringstream newEntries;
    for (size_t i = 0; i < sources.size(); ++i) {
        const SweepSource& source = sources[i];
        const Outcome& outcome = outcomes[i];
        named.insert(source.name);
        if (outcome.fate != Fate::Swept) {
            leftOut[outcome.fate].push_back(source.name + " (" + outcome.why + ")");
            EXPECT_EQ(known.count(source.name), 0u)
                << source.name << " is left out (" << outcome.why
                << "): remove its entry from the known failures";
            continue;
        }
        ++swept;
        std::string problems;
        for (const std::string& problem : outcome.problems)
            problems += (problems.empty() ? "" : "; ") + problem;
        const auto entry = known.find(source.name);
        if (!outcome.problems.empty()) {
            ++failing;
            std::cout << "[ sweep    ] " << source.name << ": " << problems << '\n';
        }
        if (entry == known.end()) {
            EXPECT_TRUE(outcome.problems.empty()) << source.name << ": " << problems;
            if (!outcome.problems.empty())
                newEntries << "    {\"" << source.name << "\", \"" << problems << "\"},\n";
        } else {
            EXPECT_FALSE(outcome.problems.empty())
                << source.name << " passes now (known as: " << entry->second
                << "): remove its entry from the known failures";
        }
    }
    for (const auto& [name, reason] : known)
        EXPECT_EQ(named.count(name), 1u) << "the known failure " << name << " names no file";
    if (!newEntries.str().empty()) std::cout << "New failures:\n" << newEntries.str();
    // Files a renderer could not judge: its pages are compared in the other.
    int uncompared = 0, carried = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (outcomes[i].carried)
            std::cout << "[ sweep    ] keeps the source's warnings: " << sources[i].name << " ("
                      << outcomes[i].carried << " files)\n";
        carried += outcomes[i].carried;
        for (const std::string& why : outcomes[i].uncompared) {
            std::cout << "[ sweep    ] not compared: " << sources[i].name << ": " << why << '\n';
            ++uncompared;
        }
    }

    static const char* const kFates[] = {"swept", "password not known", "encryption we do not read",
                                         "not opened, and no peer finds a page in it"};
    for (const auto& [fate, names] : leftOut) {
        std::cout << "[ sweep    ] left out, " << kFates[static_cast<int>(fate)] << ": "
                  << names.size() << '\n';
        for (const std::string& name : names)
            std::cout << "[ sweep    ]   " << name << '\n';
    }
    std::cout << "[ sweep    ] " << swept << " files swept, " << failing << " failing, "
              << known.size() << " known failures, " << uncompared << " renderings not compared, "
              << carried << " written files with the source's own qpdf warnings, in " << seconds
              << " s\n";
    // Most files open: a sweep that leaves most out proves nothing.
    EXPECT_GT(swept, 600);
}
