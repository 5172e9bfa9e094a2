// The automation of a system without an automation client: no server is
// running or can be started, so connecting to KOMPAS fails plainly.
#pragma once

#include "Automation.h"

class NoAutomation final : public Automation {
public:
    AutoObjectRef FindRunning(const std::string&) override { return nullptr; }
    AutoObjectRef CreateInstance(const std::string&) override { return nullptr; }
    bool HostsServers() const override { return false; }
};
