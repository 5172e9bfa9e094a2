// The error an automation call reports (an error result of the server, a
// value of the wrong kind, a call the layer cannot make). The KOMPAS link lets
// it propagate, so its message reaches the application's general error report.
#pragma once

#include <stdexcept>
#include <string>

class EAutomationError : public std::runtime_error {
public:
    explicit EAutomationError(const std::string& message) : std::runtime_error(message) {}
};
