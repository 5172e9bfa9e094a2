// The automation layer over COM (Windows only): running objects are found
// through the running object table, instances created by program
// identifier, dispatch calls go through IDispatch::Invoke and interface
// calls through the method table of the interface pointer.
#pragma once

#ifdef _WIN32

#include "Automation.h"

class ComAutomation final : public Automation {
public:
    ComAutomation();  // initialises COM on this thread
    ~ComAutomation(); // and leaves it again when it was the one to initialise it
    ComAutomation(const ComAutomation&) = delete;
    ComAutomation& operator=(const ComAutomation&) = delete;

    AutoObjectRef FindRunning(const std::string& progId) override;
    AutoObjectRef CreateInstance(const std::string& progId) override;

private:
    bool initialized_;
};

#endif
