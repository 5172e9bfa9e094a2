/*
 * Plays a KOMPAS server whose objects carry little more than a role, so Invoke, Query and Call on
 * them all end in one FakeKompas. There the call is recorded, fails if configured to, and is then
 * matched by role, member and signature; what matches nothing raises EAutomationError. A client
 * goes from FindRunning or CreateInstance to the application, queries its interface, obtains the
 * converter, and from there reaches the parameters or a conversion. Parameter values, mode and
 * call list live in the fake, so objects of one role share them.
 */
#include "FakeKompas.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "AutomationError.h"
#include "KompasMembers.h"

using namespace KompasMembers;

// Keeps a plain reference to the fake, so the fake must outlive the objects it hands out.
class FakeKompas::Object final : public AutoObject {
public:
    // The process number is copied here, so an object made before a later CreateInstance keeps the
    // old number.
    Object(FakeKompas& fake, FakeRole role) : fake_(fake), role_(role), instance_(fake.instance) {}
    AutoValue Invoke(int dispId, const std::vector<AutoValue>& args) override {
        return fake_.Invoke(role_, dispId, args);
    }
    AutoObjectRef Query(const std::string& iid) override { return fake_.Query(role_, iid); }
    // Make builds a new Object for each answer, so identity is decided by fake, role and process
    // number instead of address. An object of another class fails the cast and compares unequal.
    bool SameObject(AutoObject& other) override {
        const auto* object = dynamic_cast<const Object*>(&other);
        return object && &object->fake_ == &fake_ && object->role_ == role_ &&
               object->instance_ == instance_;
    }
    AutoValue Call(int position, const std::vector<AutoValue>& args, AutoKind result) override {
        return fake_.Call(role_, position, args, result);
    }

private:
    FakeKompas& fake_;
    FakeRole role_;
    int instance_;
};

namespace {
// Indexed by the value of FakeRole, so the names must stay in the order of that enum. Both
// application roles share a name, as do both parameter roles, so a record does not tell them
// apart.
const char* RoleName(int role) {
    static const char* const kNames[] = {"kompas",    "application", "application",
                                         "converter", "parameters",  "parameters"};
    return kNames[role];
}

// Inner quotes and backslashes are not escaped, so a whole-record entry in failingCalls needs the
// text exactly as it was passed.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Render(const AutoValue& value) {
    std::string text = value.IsBoxed() ? "variant " : "";
    switch (value.Kind()) {
    case akEmpty:
        return text + "empty";
    case akBool:
        return text + std::to_string(value.AsRawBool());
    case akInt:
        return text + std::to_string(value.AsInt());
    case akString:
        return text + Quoted(value.AsString());
    case akObject:
        return text + "object";
    }
    return text;
}

// An empty list gives "()", so a whole record of a call without arguments still ends in
// parentheses.
std::string Render(const std::vector<AutoValue>& args) {
    std::string text;
    for (const AutoValue& arg : args)
        text += (text.empty() ? "" : ", ") + Render(arg);
    return "(" + text + ")";
}

// to_chars ignores the locale, so the decimal separator is a point, as PDF syntax requires.
std::string PdfNumber(double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    return std::string(buffer, end);
}

// A plain PDF with one page per sheet, each showing its frame, and a classic
// cross-reference table.
std::string SheetsPdf(const std::vector<FakeSheet>& sheets) {
    // A PDF point is 1/72 inch and an inch is 25.4 mm, so a 210 mm width becomes 595.276.
    const double kPointsPerMm = 72 / 25.4;
    std::vector<std::string> objects;
    std::string kids;
    // Object 1 is the catalog and 2 the page tree; sheet i then takes 3 + 2i for its page and 4 +
    // 2i for its content. Two sheets give "3 0 R 5 0 R ". The push_back order below must keep to
    // this numbering.
    for (size_t i = 0; i < sheets.size(); ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(sheets.size()) + " >>");
    for (size_t i = 0; i < sheets.size(); ++i) {
        const double width = sheets[i].widthMm * kPointsPerMm;
        const double height = sheets[i].heightMm * kPointsPerMm;
        // The frame sits 5 points inside every edge, hence 10 less in each dimension.
        const std::string frame =
            "5 5 " + PdfNumber(width - 10) + " " + PdfNumber(height - 10) + " re S";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + PdfNumber(width) + " " +
                          PdfNumber(height) + "] /Resources << >> /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R >>");
        // Length counts the frame text alone, without the line break before endstream.
        objects.push_back("<< /Length " + std::to_string(frame.size()) + " >>\nstream\n" + frame +
                          "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so that the offset points at its first byte.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[32];
        // A cross-reference entry must be exactly 20 bytes, which the space before the line break
        // completes: 10 + 1 + 5 + 1 + 1 + 2.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}
} // namespace

AutoObjectRef FakeKompas::Make(FakeRole role) {
    return std::make_shared<Object>(*this, role);
}

// The record is stored before the failure check, so failed calls appear in Calls() too, and
// callers can quote calls_.back() in their own errors. The entry "application[26]" fails that
// member with any arguments, "application[26](2)" only with the argument 2.
void FakeKompas::Record(const std::string& name, const std::string& args) {
    calls_.push_back(name + args);
    if (failingCalls.count(name) != 0 || failingCalls.count(calls_.back()) != 0)
        throw EAutomationError("KOMPAS call " + calls_.back() + " failed");
}

AutoObjectRef FakeKompas::FindRunning(const std::string& progId) {
    Record("FindRunning", "(" + Quoted(progId) + ")");
    return running.count(progId) != 0 ? Make(frKompas) : nullptr;
}

AutoObjectRef FakeKompas::CreateInstance(const std::string& progId) {
    Record("CreateInstance", "(" + Quoted(progId) + ")");
    if (!canStart) return nullptr;
    // Counted up before Make, so the returned object already belongs to the new process.
    ++instance;
    running.insert(progId);
    ended = false;
    return Make(frKompas);
}

AutoValue FakeKompas::Invoke(FakeRole role, int dispId, const std::vector<AutoValue>& args) {
    Record(std::string(RoleName(role)) + "#" + std::to_string(dispId), Render(args));
    // In a signature the argument kinds stand before ">" and the result kind after it. Comparing
    // it first also guarantees that args[0] exists when a condition below reads it.
    const std::string signature = CallSignature(args, akEmpty);
    if (role == frKompas) {
        if (dispId == kDispApplication && signature == ">")
            return AutoValue::Object(Make(frApplication));
        if (dispId == kDispFolder && signature == "i>" && args[0].AsInt() == kLibraryFolder)
            return AutoValue::String(libraryFolder);
        if (dispId == kDispQuit && signature == ">") {
            ended = true;
            // With no identifier left, FindRunning returns null until a new start or a test
            // registers one again.
            running.clear();
            return {};
        }
    }
    throw EAutomationError("Unknown name: " + calls_.back());
}

AutoObjectRef FakeKompas::Query(FakeRole role, const std::string& iid) {
    Record(std::string(RoleName(role)) + ".Query", "(" + iid + ")");
    // The interface role is accepted as well as the plain one, so querying an object that already
    // has the interface succeeds.
    if ((role == frApplication || role == frApplicationInterface) && iid == kApplicationIid)
        return Make(frApplicationInterface);
    if ((role == frParameters || role == frParametersInterface) && iid == kParametersIid)
        return Make(frParametersInterface);
    throw EAutomationError("No such interface: " + calls_.back());
}

AutoValue FakeKompas::Call(FakeRole role, int position, const std::vector<AutoValue>& args,
                           AutoKind result) {
    Record(std::string(RoleName(role)) + "[" + std::to_string(position) + "]", Render(args));
    const std::string signature = CallSignature(args, result);
    // The result kind is part of the signature, so a call that expects the wrong kind of result is
    // refused like an unknown member.
    auto is = [&](int member, const char* expected) {
        return position == member && signature == expected;
    };
    if (role == frApplicationInterface) {
        if (is(kAppKeepRunning, ">b")) return AutoValue::Bool(keepRunning);
        if (is(kAppMode, "i>")) {
            mode = args[0].AsInt();
            return {};
        }
        // The path must equal folder, separator and library name character for character; any
        // other path, or hasConverter being false, gives an empty value and no error.
        if (is(kAppConverter, "v>o")) {
            const std::string library = libraryFolder +
                                        char(std::filesystem::path::preferred_separator) +
                                        kConverterLibrary;
            const bool found = hasConverter && args[0].AsString() == library;
            return found ? AutoValue::Object(Make(frConverter)) : AutoValue();
        }
    }
    if (role == frConverter) {
        if (is(kConverterParameters, "i>o") && args[0].AsInt() == 0)
            return AutoValue::Object(Make(frParameters));
        // The two integers may have any value here; they show up only in the call record.
        if (is(kConverterConvert, "ssii>i"))
            return AutoValue::Int(Convert(args[0].AsString(), args[1].AsString()) ? 1 : 0);
    }
    if (role == frParametersInterface) {
        // Each read member is followed by its write member.
        static const std::pair<int, std::int16_t FakeConvParams::*> kBooleans[] = {
            {kParGreyScale, &FakeConvParams::greyScale},
            {kParThinLines, &FakeConvParams::thinLines},
            {kParClipByFormat, &FakeConvParams::clipByFormat}};
        static const std::pair<int, std::int32_t FakeConvParams::*> kIntegers[] = {
            {kParResolution, &FakeConvParams::resolution},
            {kParColorMode, &FakeConvParams::colorMode}};
        for (const auto& [read, field] : kBooleans) {
            // The raw value is returned as stored, so a test can tell a written 1 from -1.
            if (is(read, ">b")) return AutoValue::RawBool(parameters.*field);
            if (is(read + 1, "b>")) {
                parameters.*field = args[0].AsRawBool();
                return {};
            }
        }
        for (const auto& [read, field] : kIntegers) {
            if (is(read, ">i")) return AutoValue::Int(parameters.*field);
            if (is(read + 1, "i>")) {
                parameters.*field = args[0].AsInt();
                return {};
            }
        }
    }
    throw EAutomationError("No such method " + calls_.back() + " of signature " + signature);
}

bool FakeKompas::Convert(const std::string& source, const std::string& target) {
    namespace fs = std::filesystem;
    // Going through u8string makes the bytes count as UTF-8; a plain char string would be read in
    // the native narrow encoding, which on Windows is a code page.
    const auto toPath = [](const std::string& text) {
        return fs::path(std::u8string(text.begin(), text.end()));
    };
    std::error_code error;
    // The error_code overload turns a failed file check into false where the other would throw.
    // The source has to exist, though its content is never read.
    if (failingSources.count(source) != 0 || !fs::is_regular_file(toPath(source), error))
        return false;
    const auto found = sheets.find(source);
    const auto given = outputs.find(source);
    // Configured bytes win over configured sheets. Both maps are keyed by the source text exactly
    // as passed, so another spelling of the same path gets the single A4 page.
    const std::string pdf =
        given != outputs.end()
            ? given->second
            : SheetsPdf(found != sheets.end() ? found->second : std::vector<FakeSheet>{{210, 297}});
    std::ofstream out(toPath(target), std::ios::binary | std::ios::trunc);
    out << pdf;
    // Closing flushes the buffer, so the test after it catches late write errors as well as a
    // target that could not be opened.
    out.close();
    return !out.fail();
}
