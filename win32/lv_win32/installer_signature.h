#pragma once

// Standard C++ and Win32 only (no Qt).

#include <string>

namespace lv::win {

struct SignatureCheck
{
    long status = -1;    // the trust verification's answer; 0 when the signature is trusted
    std::wstring signer; // display name of the signing certificate, when the file has one

    bool trusted() const { return status == 0; }
};

// The system's trust verification of the file's embedded code signature, with
// revocation checked along the whole chain, and the name of whoever signed it
// (read even when the signature is not trusted).
SignatureCheck checkSignature(const std::wstring &path);

// A trusted signature is not enough: the signer must be our publisher.
bool isSignedBy(const SignatureCheck &check, const std::wstring &publisher);

// checkSignature() and isSignedBy() together: may the installer run?
bool verifyInstaller(const std::wstring &path, const std::wstring &publisher);

} // namespace lv::win
