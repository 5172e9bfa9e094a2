// The automation client as the KOMPAS link uses it: finds the running object
// registered under a program identifier, or starts a new instance. Objects it
// hands out must not outlive it.
#pragma once

#include <memory>
#include <string>

#include "AutoObject.h"

class Automation {
public:
    virtual ~Automation() = default;

    // The running object registered under progId, or nullptr when none is.
    virtual AutoObjectRef FindRunning(const std::string& progId) = 0;
    // A new instance of progId, or nullptr when it cannot be started.
    virtual AutoObjectRef CreateInstance(const std::string& progId) = 0;
    // Whether any server can be registered here at all: false on a system
    // without an automation client, where KOMPAS never runs.
    virtual bool HostsServers() const { return true; }
};

// The automation of this system: COM on Windows; elsewhere none, where nothing
// is registered and nothing can be started.
std::unique_ptr<Automation> SystemAutomation();
