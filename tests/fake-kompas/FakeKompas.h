// A stand-in KOMPAS for tests: an automation layer whose one KOMPAS server
// answers the members the link uses, records every call with its arguments
// in order, holds the converter's five parameters, converts by writing a real
// PDF file with one page per sheet, and can be told to fail any step.
//
// Call records read "FindRunning(\"Kompas.Application.5\")",
// "kompas#45(5)" (dispatch identifier), "application.Query({6A2E...})",
// "application[26](2)" (method position), "converter[14](\"a.cdw\", \"a.pdf\", 0, 0)";
// booleans appear as the automation value (-1, 0), a boxed argument as
// "variant ...". The part before the parentheses is the call's name.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Automation.h"

// A sheet of a document, in millimetres.
struct FakeSheet {
    double widthMm;
    double heightMm;
};

// The converter's parameters as the fake holds them, booleans as the raw
// automation values last written.
struct FakeConvParams {
    std::int32_t colorMode = 1;
    std::int16_t clipByFormat = -1;
    std::int16_t greyScale = 0;
    std::int16_t thinLines = 0;
    std::int32_t resolution = 150;
};

class FakeKompas final : public Automation {
public:
    // How the fake behaves; tests change these before or between uses.
    std::set<std::string> running;                 // program identifiers it is found under
    bool canStart = true;                          // CreateInstance starts it (and registers it)
    std::string libraryFolder = "/opt/kompas/Bin"; // folder of the converter library
    bool hasConverter = true;                      // the library path gives a converter
    bool keepRunning = false;                      // close-time answer: KOMPAS must not be ended
    std::map<std::string, std::vector<FakeSheet>> sheets; // by source path; else one A4 sheet
    std::map<std::string, std::string> outputs;           // by source path: bytes written instead
    std::set<std::string> failingSources;                 // converting these answers 0
    std::set<std::string> failingCalls; // calls, by name or whole record, that answer an error
    // The KOMPAS process that answers: CreateInstance starts a new one, and a
    // test that has the user start another KOMPAS counts it up too. Objects
    // of different processes are never the same object.
    int instance = 0;

    // Its state.
    FakeConvParams parameters;
    std::int32_t mode = 0; // last mode value written
    bool ended = false;    // ended by the quit member

    const std::vector<std::string>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

    AutoObjectRef FindRunning(const std::string& progId) override;
    AutoObjectRef CreateInstance(const std::string& progId) override;

private:
    enum FakeRole {
        frKompas,               // the application object, late bound
        frApplication,          // what the application object hands out for its interface
        frApplicationInterface, // the same through the application interface
        frConverter,
        frParameters,
        frParametersInterface
    };
    class Object;

    AutoObjectRef Make(FakeRole role);
    // Records a call and raises the error it was told to fail with.
    void Record(const std::string& name, const std::string& args);
    AutoValue Invoke(FakeRole role, int dispId, const std::vector<AutoValue>& args);
    AutoObjectRef Query(FakeRole role, const std::string& iid);
    AutoValue Call(FakeRole role, int position, const std::vector<AutoValue>& args,
                   AutoKind result);
    bool Convert(const std::string& source, const std::string& target);

    std::vector<std::string> calls_;
};
