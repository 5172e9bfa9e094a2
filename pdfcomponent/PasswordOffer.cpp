#include "PasswordOffer.h"

TvqPasswordOffer::TvqPasswordOffer(const std::vector<std::string>& given) {
    if (given.empty()) return;
    first_ = given.front();
    later_.assign(given.begin() + 1, given.end());
    later_.push_back("");
}

void TvqPasswordOffer::Add(const std::vector<std::string>& more) {
    later_.insert(later_.end(), more.begin(), more.end());
}

bool TvqPasswordOffer::Answer(int32_t tries, std::string& password) const {
    if (tries < 0 || size_t(tries) >= later_.size()) return false;
    password = later_[size_t(tries)];
    return true;
}
