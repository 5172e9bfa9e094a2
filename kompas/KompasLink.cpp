/*
 * Drives one KOMPAS through a batch run. Connect has to succeed first; PrepareConverter then
 * switches to batch mode, records the current parameters and writes the chosen ones, ConvertFile
 * runs once per document, and FinishRun undoes the changes. saved_ and batchMode_ record how far
 * preparation got, so a run that broke off midway is undone only as far as needed.
 */
#include "KompasLink.h"

#include <utility>

#include "AutomationError.h"
#include "KompasMembers.h"

using namespace KompasMembers;

namespace {
// path.string() would use the system's code page on Windows; u8string gives UTF-8 everywhere, but
// in char8_t units that are copied over one by one.
std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
} // namespace

KompasLink::KompasLink(Automation& automation, StatusSink onStatus)
    : automation_(automation), onStatus_(std::move(onStatus)) {}

void KompasLink::Status(const std::string& text) {
    if (onStatus_) onStatus_(text);
}

// The Query matters: the kApp... positions count in the table of that interface. An empty answer
// raises in AsObject.
AutoObjectRef KompasLink::Application() {
    return kompasApp_->Invoke(kDispApplication, {}).AsObject()->Query(kApplicationIid);
}

bool KompasLink::Connect(bool invisible) {
    // The converter and the saved parameters belong to the KOMPAS of one run.
    converter_.reset();
    parameters_.reset();
    saved_.reset();
    const std::string progId = invisible ? kInvisibleProgId : kProgId;
    if (AutoObjectRef running = automation_.FindRunning(progId)) {
        // Only the KOMPAS the program started may be ended at close.
        startedByUs_ = startedByUs_ && kompasApp_ && kompasApp_->SameObject(*running);
        // Replaced only after the comparison above, which needs the former object.
        kompasApp_ = std::move(running);
        Status("Компас уже запущен");
        return true;
    }
    if (AutoObjectRef started = automation_.CreateInstance(progId)) {
        kompasApp_ = std::move(started);
        startedByUs_ = true;
        Status("Компас загружен");
        return true;
    }
    // The former kompasApp_ and startedByUs_ stay as they were.
    return false;
}

bool KompasLink::PrepareConverter(const ConvParams& params) {
    // Cleared first, so that after a failure ConvertFile finds no converter and FinishRun no
    // values of an earlier run.
    converter_.reset();
    parameters_.reset();
    saved_.reset();
    if (!kompasApp_) return false;

    Application()->Call(kAppMode, {AutoValue::Int(kModeBatch)}, akEmpty);
    // Set before the steps that may still fail, so that FinishRun resets the mode even when no
    // converter is obtained.
    batchMode_ = true;
    const std::string folder =
        kompasApp_->Invoke(kDispFolder, {AutoValue::Int(kLibraryFolder)}).AsString();
    const std::string library =
        folder + char(std::filesystem::path::preferred_separator) + kConverterLibrary;
    // Boxing gives the call the signature "v>o"; a plain string would give "s>o", which
    // ComObject::Call does not support.
    const AutoValue converter =
        Application()->Call(kAppConverter, {AutoValue::String(library).Boxed()}, akObject);
    if (converter.Kind() == akEmpty) return false;
    converter_ = converter.AsObject();
    parameters_ = converter_->Call(kConverterParameters, {AutoValue::Int(0)}, akObject)
                      .AsObject()
                      ->Query(kParametersIid);

    ConvParams saved;
    saved.colorMode = parameters_->Call(kParColorMode, {}, akInt).AsInt();
    saved.clipByFormat = parameters_->Call(kParClipByFormat, {}, akBool).AsBool();
    saved.greyScale = parameters_->Call(kParGreyScale, {}, akBool).AsBool();
    saved.thinLines = parameters_->Call(kParThinLines, {}, akBool).AsBool();
    saved.resolution = parameters_->Call(kParResolution, {}, akInt).AsInt();
    // Stored only after all five reads succeeded, so a half-read set is never written back. It
    // comes before the writing, so a write that fails midway can still be undone.
    saved_ = saved;

    WriteParameters(params);
    return true;
}

void KompasLink::WriteParameters(const ConvParams& params) {
    // Each group's write member follows its read member.
    auto write = [this](int readPosition, const AutoValue& value) {
        parameters_->Call(readPosition + 1, {value}, akEmpty);
    };
    // Tests whether a choice was made, not its value: color mode 0 and a false flag are written
    // too.
    if (params.colorMode) write(kParColorMode, AutoValue::Int(*params.colorMode));
    if (params.clipByFormat) write(kParClipByFormat, AutoValue::Bool(*params.clipByFormat));
    if (params.greyScale) write(kParGreyScale, AutoValue::Bool(*params.greyScale));
    if (params.thinLines) write(kParThinLines, AutoValue::Bool(*params.thinLines));
    if (params.resolution) write(kParResolution, AutoValue::Int(*params.resolution));
}

bool KompasLink::ConvertFile(const std::filesystem::path& source,
                             const std::filesystem::path& target) {
    if (!converter_) return false;
    const AutoValue result =
        converter_->Call(kConverterConvert,
                         {AutoValue::String(Utf8Of(source)), AutoValue::String(Utf8Of(target)),
                          AutoValue::Int(0), AutoValue::Int(0)},
                         akInt);
    // Any non-zero answer, negative ones included, counts as success.
    return result.AsInt() != 0;
}

void KompasLink::RestoreParameters() {
    if (saved_) WriteParameters(*saved_);
}

void KompasLink::FinishRun(bool restore) {
    try {
        if (restore) RestoreParameters();
    } catch (...) {
        // The mode goes back whatever else failed; the first error is the one
        // to report.
        try {
            NormalMode();
        } catch (const EAutomationError&) {
        }
        // The inner handler has ended, so this rethrows the error from restoring, not one from
        // NormalMode.
        throw;
    }
    NormalMode();
}

void KompasLink::NormalMode() {
    // The flag is cleared before the call, so a failed reset is not tried again, and without batch
    // mode KOMPAS is not contacted.
    if (std::exchange(batchMode_, false))
        Application()->Call(kAppMode, {AutoValue::Int(kModeNormal)}, akEmpty);
}

void KompasLink::Shutdown(bool invisible) {
    if (!kompasApp_) return;
    try {
        // A KOMPAS the user started is left alone unless both its faces still
        // answer; one the program started is ended whichever is registered.
        if (invisible && !startedByUs_ &&
            (!automation_.FindRunning(kInvisibleProgId) || !automation_.FindRunning(kProgId)))
            return;
        // Does not depend on batchMode_, so it also covers a reset that failed earlier.
        Application()->Call(kAppMode, {AutoValue::Int(kModeNormal)}, akEmpty);
        if (startedByUs_ && !Application()->Call(kAppKeepRunning, {}, akBool).AsBool()) {
            Status("Закрытие Компаса...");
            kompasApp_->Invoke(kDispQuit, {});
        }
    } catch (const EAutomationError&) {
        // Closing the window must not fail because of KOMPAS.
    }
}
