// The security request of a document: what a save is asked to allow and with
// which passwords and level it encrypts. An opened encrypted file replaces it
// with the permissions the file grants.
#pragma once

#include <cstdint>
#include <string>

#include "EncryptionSettings.h"

struct TvqPDPermissions {
    bool AllowPrint = false;
    bool AllowHighResPrint = false;
    bool AllowModify = false;
    bool AllowCopy = false;
    bool AllowAnnotation = false;
    bool AllowFormFill = false;
    bool AllowDocAssembly = false;
    bool AllowAccessibility = false;
    std::string OwnerPassword;
    std::string UserPassword;
    // 0 elRC4_40Bit, 1 elRC4_128Bit, 2 elAES_128Bit.
    uint8_t Level = elAES_128Bit;
    bool Enabled = false;

    // The eight flags as a permission set.
    TvqUserPermissions Requested() const {
        TvqUserPermissions set;
        for (const auto& [flag, member] : kMembers)
            if (this->*flag) set.Include(member);
        return set;
    }
    // Sets the eight flags from a permission set.
    void SetFlags(TvqUserPermissions set) {
        for (const auto& [flag, member] : kMembers)
            this->*flag = set.Has(member);
    }

private:
    struct Member {
        bool TvqPDPermissions::*flag;
        TvqUserPermissionsType member;
    };
    static constexpr Member kMembers[] = {
        {&TvqPDPermissions::AllowPrint, ::AllowPrint},
        {&TvqPDPermissions::AllowHighResPrint, ::AllowHighResPrint},
        {&TvqPDPermissions::AllowModify, ::AllowModify},
        {&TvqPDPermissions::AllowCopy, ::AllowCopy},
        {&TvqPDPermissions::AllowAnnotation, ::AllowAnnotation},
        {&TvqPDPermissions::AllowFormFill, ::AllowFormFill},
        {&TvqPDPermissions::AllowDocAssembly, ::AllowDocAssembly},
        {&TvqPDPermissions::AllowAccessibility, ::AllowAccessibility},
    };
};
