/*
 * Asks WinVerifyTrust about a file's embedded signature and reads the signer's display name out of
 * the same verification. checkSignature() opens the verification state, lets signerName() copy the
 * name while that state is open, and closes it again. isSignedBy() then works on the copied result
 * alone, and verifyInstaller() chains the two.
 */
#include "lv_win32/installer_signature.h"

#include <iterator>

#include <windows.h>
// After windows.h:
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace lv::win {

namespace {

std::wstring signerName(HANDLE state)
{
    CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(state);
    if (!provider)
        return {};
    CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert)
        return {};
    wchar_t name[512] = {};
    const DWORD length = CertGetNameStringW(signer->pasCertChain[0].pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0,
                                            nullptr, name, DWORD(std::size(name)));
    // The length counts the terminating zero: "Abc" is reported as 4 and 3 characters are kept,
    // while 1 means there is no name.
    return length > 1 ? std::wstring(name, length - 1) : std::wstring();
}

} // namespace

SignatureCheck checkSignature(const std::wstring &path)
{
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.c_str();
    GUID policy = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    SignatureCheck check;
    check.status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &data);
    if (data.hWVTStateData)
        check.signer = signerName(data.hWVTStateData);
    // The state holds the file's signature data until it is closed.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    // The answer of this closing call is dropped, so check.status keeps the verdict of the first
    // call.
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &data);
    return check;
}

bool isSignedBy(const SignatureCheck &check, const std::wstring &publisher)
{
    // Without the test for an empty publisher, a check whose signer could not be read would match
    // an empty publisher.
    return check.trusted() && !publisher.empty() && check.signer == publisher;
}

bool verifyInstaller(const std::wstring &path, const std::wstring &publisher)
{
    return isSignedBy(checkSignature(path), publisher);
}

} // namespace lv::win
