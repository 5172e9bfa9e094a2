/*
 * The _WIN32 macro decides at compile time which Automation implementation is included and
 * created.
 */
#include "Automation.h"

#ifdef _WIN32
#include "ComAutomation.h"
#else
#include "NoAutomation.h"
#endif

std::unique_ptr<Automation> SystemAutomation() {
#ifdef _WIN32
    return std::make_unique<ComAutomation>();
#else
    return std::make_unique<NoAutomation>();
#endif
}
