// The root of the component classes: two descriptive texts that cannot be set.
#pragma once

#include <string>

class TvqPDFBaseComponent {
public:
    virtual ~TvqPDFBaseComponent() = default;

    std::string About() const { return "Vellumo PDF component"; }
    // The setters ignore the value.
    void SetAbout(const std::string&) {}
    std::string Version() const { return "1.0"; }
    void SetVersion(const std::string&) {}
};
