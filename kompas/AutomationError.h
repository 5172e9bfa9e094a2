// The error an automation call reports (an error result of the server, a
// value of the wrong kind, a call the layer cannot make). The KOMPAS link lets
// it propagate, so its message reaches the application's general error report.
#pragma once

#include <string>

#include "Failure.h"

class EAutomationError : public EFailure {
public:
    explicit EAutomationError(const std::string& message)
        : EFailure(FailureKind::fkAutomation, message) {}
};
