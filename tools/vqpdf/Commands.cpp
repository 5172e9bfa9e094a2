#include "Commands.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>

#include "Leafwright.h"
#include "PDFDocument.h"
#include "PasswordOffer.h"
#include "VellumoVersion.h"

const char* const kVqpdfUsage =
    "usage: vqpdf info FILE [--password P]...\n"
    "       vqpdf rewrite IN OUT [--password P]...\n"
    "                     [--encrypt rc4-40|rc4-128|aes-128|aes-256 --user U --owner O]\n"
    "       vqpdf extract IN RANGE OUT [--password P]...\n"
    "       vqpdf remove IN RANGE OUT [--password P]...\n"
    "       vqpdf join OUT IN... [--password P]... [--bookmarks]\n"
    "       vqpdf --help | --version\n"
    "RANGE is a page-range text such as 1-3,5 (an empty text names all pages).\n"
    "A protected input is tried with each --password in turn, then with the empty one.\n";

namespace {

// A command line split into operands (files and page ranges), options with
// values (in the order given) and flags.
struct Arguments {
    std::vector<std::string> operands;
    std::map<std::string, std::vector<std::string>> values;
    std::set<std::string> flags;

    // The last value given to the option.
    std::string Value(const std::string& option) const {
        const auto found = values.find(option);
        return found == values.end() ? std::string() : found->second.back();
    }
    std::vector<std::string> Values(const std::string& option) const {
        const auto found = values.find(option);
        return found == values.end() ? std::vector<std::string>() : found->second;
    }
    bool Has(const std::string& option) const {
        return values.count(option) != 0 || flags.count(option) != 0;
    }
};

// Writes keep the protection of the file they start from. The component
// puts an encrypted file's state in Encryption at the file's level but with
// empty passwords, so a write with it enabled would encrypt the result with
// new keys and no password at all; disabled, the document keeps the file's
// own encryption.
void KeepOwnProtection(TvqCustomPDFDocument& document) {
    document.Encryption.Enabled = false;
}

// Answers the component's requests for a password of a protected file with
// the offer in turn; when it is used up, the file cannot be opened.
void OfferPasswords(TvqCustomPDFDocument& document, TvqPasswordOffer offer) {
    document.OnPassword = [offer = std::move(offer)](TvqCustomPDFDocument&, std::string& password,
                                                     bool& go, int32_t tries) {
        if (!offer.Answer(tries, password)) throw ExPasswordRequired();
        go = true;
    };
}

// Opens the input of a command. A protected file is tried with each given
// password in turn, then with the empty one, as the batch does.
void Open(TvqCustomPDFDocument& document, const Arguments& arguments, VqpdfReport& report) {
    report.file = arguments.operands[0];
    const TvqPasswordOffer offer(arguments.Values("--password"));
    OfferPasswords(document, offer);
    if (!document.OpenFile(report.file, offer.First())) throw ExPasswordRequired();
    // Written copies take the source's own protection, not a request of ours.
    document.OnPassword = nullptr;
    KeepOwnProtection(document);
}

std::string OneDecimal(double value) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
    return std::string(text, end);
}

std::string Info(const Arguments& arguments, VqpdfReport& report) {
    TvqPDFDocument document;
    Open(document, arguments, report);
    const int32_t pages = document.PageCount();
    std::string text = "pages: " + std::to_string(pages) + "\n";
    text += "version: " + document.HeaderVersion() + "\n";
    text += std::string("encrypted: ") + (document.IsEncrypted() ? "yes" : "no") + "\n";
    for (int32_t page = 1; page <= pages; ++page) {
        const auto [width, height] = document.PageSizeIn(page, muMM);
        text += "page " + std::to_string(page) + ": " + OneDecimal(width) + " x " +
                OneDecimal(height) + " mm, rotate " + std::to_string(document.PageRotation(page)) +
                "\n";
    }
    report.warnings = document.Warnings();
    return text;
}

vqCrypt::TvqPDFEncryptionLevel EncryptionLevel(const std::string& name) {
    static const std::map<std::string, vqCrypt::TvqPDFEncryptionLevel> levels = {
        {"rc4-40", vqCrypt::el40bit},
        {"rc4-128", vqCrypt::el128bit},
        {"aes-128", vqCrypt::elAES128bit},
        {"aes-256", vqCrypt::elAES256bit}};
    const auto found = levels.find(name);
    if (found == levels.end()) throw EUsageError("unknown encryption \"" + name + "\"");
    return found->second;
}

std::string Rewrite(const Arguments& arguments, VqpdfReport& report) {
    const bool encrypt = arguments.Has("--encrypt");
    if (!encrypt && (arguments.Has("--user") || arguments.Has("--owner")))
        throw EUsageError("--user and --owner need --encrypt");
    const auto level = encrypt ? EncryptionLevel(arguments.Value("--encrypt")) : vqCrypt::el40bit;
    TvqPDFDocument document;
    Open(document, arguments, report);
    if (encrypt) {
        document.Encryption.Enabled = true;
        document.Encryption.Level = level;
        document.Encryption.UserPassword = arguments.Value("--user");
        document.Encryption.OwnerPassword = arguments.Value("--owner");
        document.Encryption.UserPermissions = TvqUserPermissions::All();
    }
    document.WriteToFile(arguments.operands[1], false, false);
    report.warnings = document.Warnings();
    return {};
}

std::string Extract(const Arguments& arguments, VqpdfReport& report) {
    TvqPDFDocument document;
    Open(document, arguments, report);
    document.WritePagesToFile(arguments.operands[2], arguments.operands[1]);
    report.warnings = document.Warnings();
    return {};
}

std::string Remove(const Arguments& arguments, VqpdfReport& report) {
    TvqPDFDocument document;
    Open(document, arguments, report);
    document.RemovePages(arguments.operands[1]);
    document.WriteToFile(arguments.operands[2], false, false);
    report.warnings = document.Warnings();
    return {};
}

std::string Join(const Arguments& arguments, VqpdfReport& report) {
    const std::vector<std::string> inputs(arguments.operands.begin() + 1, arguments.operands.end());
    const bool bookmarks = arguments.Has("--bookmarks");
    TvqPDFDocument document;
    if (bookmarks) {
        // Each input's outline goes under one entry named after the file. A
        // join gives entries to the files it inserts, so it starts from an
        // empty document instead of opening the last file as its base.
        document.LoadEmptyDocument();
        document.MergeOptions.Include(moIncludeOutlines);
        document.OnBookmarkMerge = [](TvqCustomPDFDocument&, const std::string& fileName,
                                      std::string& title, TvqPDFGoToAction&,
                                      TvqPDFBookmarkAttribute&) {
            title = TextOfPath(PathOfText(fileName).filename());
        };
    }
    // The join reads the inputs from the last to the first: without
    // bookmarks it opens the last one as its base before its first status,
    // and every "Merging File: " status after the first (which names the
    // first input) announces the next one it reads. An error is about the
    // input read last.
    size_t next = inputs.size();
    if (!bookmarks) report.file = inputs[--next];
    bool announced = false;
    document.OnStatusMessage = [&](TvqCustomPDFDocument&, const std::string& text) {
        if (text.rfind("Merging File: ", 0) != 0) return;
        if (announced && next > 0) report.file = inputs[--next];
        announced = true;
    };
    // Each input is tried with the empty password, then with each given one.
    if (arguments.Has("--password")) {
        TvqPasswordOffer offer;
        offer.Add(arguments.Values("--password"));
        OfferPasswords(document, offer);
    }
    document.JoinFiles(inputs);
    document.OnStatusMessage = nullptr;
    document.OnPassword = nullptr;
    KeepOwnProtection(document);
    // What goes wrong now comes from all the inputs at once.
    report.file = arguments.operands[0];
    document.WriteToFile(arguments.operands[0], false, false);
    report.warnings = document.Warnings();
    return {};
}

// A command's form: how many operands and which options it takes.
struct Command {
    const char* name;
    size_t minOperands;
    size_t maxOperands;
    std::set<std::string> valueOptions;
    std::set<std::string> flagOptions;
    std::string (*run)(const Arguments&, VqpdfReport&);
};

const Command kCommands[] = {
    {"info", 1, 1, {"--password"}, {}, Info},
    {"rewrite", 2, 2, {"--password", "--encrypt", "--user", "--owner"}, {}, Rewrite},
    {"extract", 3, 3, {"--password"}, {}, Extract},
    {"remove", 3, 3, {"--password"}, {}, Remove},
    {"join", 2, SIZE_MAX, {"--password"}, {"--bookmarks"}, Join},
};

// Every argument that starts with "--" is an option; the others (page ranges
// such as "-3" included) are operands in their order.
Arguments Parse(const Command& command, const std::vector<std::string>& words) {
    Arguments arguments;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) != 0) {
            arguments.operands.push_back(word);
        } else if (command.flagOptions.count(word)) {
            arguments.flags.insert(word);
        } else if (command.valueOptions.count(word)) {
            if (++i == words.size()) throw EUsageError(word + " needs a value");
            arguments.values[word].push_back(words[i]);
        } else {
            throw EUsageError(std::string(command.name) + " has no option " + word);
        }
    }
    if (arguments.operands.size() < command.minOperands ||
        arguments.operands.size() > command.maxOperands)
        throw EUsageError(std::string("wrong number of arguments for ") + command.name);
    return arguments;
}

} // namespace

std::string RunVqpdf(const std::vector<std::string>& arguments, VqpdfReport& report) {
    if (arguments.empty()) throw EUsageError("no command");
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
        return kVqpdfUsage;
    if (arguments.size() == 1 && arguments[0] == "--version")
        return std::string("vqpdf ") + kVellumoVersion + "\n";
    for (const Command& command : kCommands) {
        if (arguments[0] == command.name)
            return command.run(Parse(command, {arguments.begin() + 1, arguments.end()}), report);
    }
    throw EUsageError("unknown command " + arguments[0]);
}
