// An object of an automation server, as the layer reaches it: late bound by
// dispatch identifier, or through one of its interfaces by the position of a
// method in the interface's table. Every call either answers or raises
// EAutomationError for the server's error result.
#pragma once

#include <string>
#include <vector>

#include "AutoValue.h"

class AutoObject {
public:
    virtual ~AutoObject() = default;

    // Calls the method with the dispatch identifier dispId (arguments in
    // their written order) and returns its result.
    virtual AutoValue Invoke(int dispId, const std::vector<AutoValue>& args) = 0;

    // The same object through the interface iid, written "{XXXXXXXX-...}".
    virtual AutoObjectRef Query(const std::string& iid) = 0;

    // Whether other is this very object of the same server process (COM's
    // identity: the same IUnknown), however each was reached.
    virtual bool SameObject(AutoObject& other) = 0;

    // Calls the method at position of the interface this object was taken
    // as, counted from 1 with the three IUnknown methods first. result names
    // the kind of the method's out value (akEmpty: none); an object result
    // may come back empty.
    virtual AutoValue Call(int position, const std::vector<AutoValue>& args, AutoKind result) = 0;
};
