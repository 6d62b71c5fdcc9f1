#include "lv_win32/installer_signature.h"
#include "test_runner.h"

#include <cstdio>

#include <windows.h>

// The test programs of run-under-wine: print_args.exe as built (no signature);
// signed.exe and signed-other.exe, signed at test time by certificates named
// "Lumivor" and "Someone Else" that a test root, trusted by nobody, issued.

namespace {

const std::wstring kPublisher = L"Lumivor";

std::string hex(long status)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(status));
    return text;
}

// A copy of a test program with one byte changed after signing.
std::wstring tamperedCopy(const std::wstring &from)
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring to = std::wstring(temp) + L"lv-tampered-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    LV_CHECK(CopyFileW(from.c_str(), to.c_str(), FALSE));
    FILE *file = _wfopen(to.c_str(), L"r+b");
    LV_CHECK(file != nullptr);
    // Inside the code, well past the headers the signature leaves out of its hash.
    std::fseek(file, 0x800, SEEK_SET);
    const int byte = std::fgetc(file);
    std::fseek(file, 0x800, SEEK_SET);
    std::fputc(byte ^ 0x5a, file);
    std::fclose(file);
    return to;
}

} // namespace

LV_TEST(installerCheckRefuses)
{
    struct Row
    {
        const char *name;
        std::wstring path;
        bool untrusted; // refused by the trust verification itself
    };
    const std::vector<Row> rows = {
        {"unsigned", lvt::dataFile(L"print_args.exe"), true},
        {"changed after signing", tamperedCopy(lvt::dataFile(L"signed.exe")), true},
        {"missing", lvt::dataFile(L"no-such-installer.exe"), true},
        // Refused by its name where its root is not looked at.
        {"signed by an untrusted certificate of another name", lvt::dataFile(L"signed-other.exe"), false},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        const lv::win::SignatureCheck check = lv::win::checkSignature(row.path);
        if (row.untrusted && check.trusted())
            lvt::fail(__FILE__, __LINE__, "trusted, status " + hex(check.status));
        LV_CHECK(!lv::win::isSignedBy(check, kPublisher));
        LV_CHECK(!lv::win::verifyInstaller(row.path, kPublisher));
    }
    DeleteFileW(rows[1].path.c_str());
}

LV_TEST(installerCheckRefusesAnUntrustedRoot)
{
    // Named like our publisher: only the trust in its issuer tells it apart.
    const lv::win::SignatureCheck check = lv::win::checkSignature(lvt::dataFile(L"signed.exe"));
    if (lvt::runningUnderWine() && check.trusted())
        LV_SKIP("Wine's trust provider accepts a signature whatever its root (status " + hex(check.status) + ")");
    LV_CHECK(!check.trusted());
    LV_CHECK(!lv::win::verifyInstaller(lvt::dataFile(L"signed.exe"), kPublisher));
}

LV_TEST(installerCheckNamesTheSigner)
{
    const lv::win::SignatureCheck check = lv::win::checkSignature(lvt::dataFile(L"signed.exe"));
    if (check.signer.empty())
        LV_SKIP("the trust provider gives no signer for an untrusted signature (status " + hex(check.status) + ")");
    LV_COMPARE(check.signer, kPublisher);
    LV_COMPARE(lv::win::checkSignature(lvt::dataFile(L"signed-other.exe")).signer, std::wstring(L"Someone Else"));
    LV_COMPARE(lv::win::checkSignature(lvt::dataFile(L"print_args.exe")).signer, std::wstring());
}

LV_TEST(installerCheckWantsOurPublisher)
{
    struct Row
    {
        const char *name;
        long status;
        std::wstring signer;
        std::wstring publisher;
        bool accepted;
    };
    const long untrustedRoot = long(CERT_E_UNTRUSTEDROOT);
    const std::vector<Row> rows = {
        {"trusted, ours", 0, L"Lumivor", L"Lumivor", true},
        {"trusted, someone else", 0, L"Someone Else", L"Lumivor", false},
        {"trusted, name differs in case", 0, L"lumivor", L"Lumivor", false},
        {"trusted, name with more", 0, L"Lumivor Ltd", L"Lumivor", false},
        {"untrusted, ours", untrustedRoot, L"Lumivor", L"Lumivor", false},
        {"trusted, no signer, no publisher", 0, L"", L"", false},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        LV_COMPARE(lv::win::isSignedBy({row.status, row.signer}, row.publisher), row.accepted);
    }
}

LV_TEST(installerCheckAcceptsOurTrustedSignature)
{
    const std::wstring path = lvt::dataFile(L"signed.exe");
    const lv::win::SignatureCheck check = lv::win::checkSignature(path);
    // The test root is trusted nowhere; only a provider that ignores roots (Wine's) gets this far.
    if (!check.trusted())
        LV_SKIP("the test root is not trusted here (status " + hex(check.status) + ")");
    LV_CHECK(lv::win::verifyInstaller(path, kPublisher));
    LV_CHECK(!lv::win::verifyInstaller(path, L"Someone Else"));
    LV_CHECK(!lv::win::verifyInstaller(lvt::dataFile(L"signed-other.exe"), kPublisher));
}
