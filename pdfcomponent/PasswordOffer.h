// The passwords a protected file is offered, in turn: the given ones, then
// the empty one; only the empty one when none is given. The file is opened
// with the first; the component's requests for another (OnPassword) are
// answered with the rest, and with what a caller adds after them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TvqPasswordOffer {
public:
    TvqPasswordOffer() = default;
    explicit TvqPasswordOffer(const std::vector<std::string>& given);

    const std::string& First() const { return first_; }
    // Offers these too, after the others.
    void Add(const std::vector<std::string>& more);
    // How many passwords the requests after the first are answered with.
    size_t Later() const { return later_.size(); }
    // The password for request number tries (0 for the first after First);
    // false when the offer is used up.
    bool Answer(int32_t tries, std::string& password) const;

private:
    std::string first_;
    std::vector<std::string> later_;
};
