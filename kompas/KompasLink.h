// The program's whole dealing with KOMPAS: attaching to a running KOMPAS or
// starting one, obtaining its PDF converter, saving, applying and restoring
// the converter's parameters around a batch run, converting one document,
// and letting go of KOMPAS when the program closes. It talks to KOMPAS only
// through the automation layer it is given.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Automation.h"
#include "ConvParams.h"

class KompasLink {
public:
    using StatusSink = std::function<void(const std::string&)>;

    // automation must outlive the link; onStatus receives the link's status
    // texts ("Компас уже запущен", "Компас загружен", "Закрытие Компаса...").
    KompasLink(Automation& automation, StatusSink onStatus);

    // The KOMPAS application object of the last successful Connect (empty
    // before), and whether the program started that very KOMPAS: a Connect
    // that starts KOMPAS sets it, one that finds the KOMPAS started before
    // keeps it, and one that finds another KOMPAS (the user's) clears it.
    const AutoObjectRef& KompasApp() const { return kompasApp_; }
    bool KompasStartedByUs() const { return startedByUs_; }

    // Whether KOMPAS can run on this system at all: not where the automation
    // has no client (every system but Windows).
    bool CanExist() const { return automation_.HostsServers(); }

    // Finds the running KOMPAS (the invisible one when invisible is set) or
    // starts it; reports which through the status. False when neither works.
    bool Connect(bool invisible);

    // Starts a batch run on the connected KOMPAS: sets its batch mode, obtains
    // the converter, saves its five parameters and writes the chosen ones. False when KOMPAS gives
    // no converter or was never connected. Error results of KOMPAS raise EAutomationError.
    bool PrepareConverter(const ConvParams& params);

    // Converts source into the PDF file target; false when KOMPAS reports
    // failure or no converter was obtained. Error results raise.
    bool ConvertFile(const std::filesystem::path& source, const std::filesystem::path& target);

    // Writes the parameters saved by PrepareConverter back; nothing when that
    // did not get as far as saving them. Error results raise.
    void RestoreParameters();

    // Ends a batch run, however it ended: writes the saved parameters back
    // when restore is set, then KOMPAS's mode back to normal when
    // PrepareConverter set the batch mode, also when restoring raised. Error
    // results raise.
    void FinishRun(bool restore);

    // Close-time: sets KOMPAS's mode back and ends a KOMPAS that the program
    // started when KOMPAS allows it; a KOMPAS the user started keeps running.
    // Nothing when KOMPAS was never contacted; never fails.
    void Shutdown(bool invisible);

private:
    // The application interface, fetched afresh from the application object.
    AutoObjectRef Application();
    void WriteParameters(const ConvParams& params);
    // Sets the batch mode back, when it is set.
    void NormalMode();
    void Status(const std::string& text);

    Automation& automation_;
    StatusSink onStatus_;
    AutoObjectRef kompasApp_;
    bool startedByUs_ = false;
    // State of one batch run.
    AutoObjectRef converter_;
    AutoObjectRef parameters_;
    std::optional<ConvParams> saved_;
    // The batch mode was set and is not set back yet.
    bool batchMode_ = false;
};
