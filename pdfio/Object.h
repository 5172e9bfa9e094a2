// The root of the PDF layers' own classes: objects of these classes have one
// identity each and are never copied by accident.
#pragma once

class TvqObject {
public:
    TvqObject() = default;
    TvqObject(const TvqObject&) = delete;
    TvqObject& operator=(const TvqObject&) = delete;
    virtual ~TvqObject() = default;
};
