/*
 * Checks how device information and single strings are read from the registry. The first two cases
 * write values into a TestKey under the current user and read them back through the functions
 * under test, so each combination of present, empty, missing and wrongly typed values can be set
 * up. The last case reads the real version key of the running system, where only general
 * properties and agreement between two ways of reading can be checked.
 */
#include "lv_win32/device_info.h"
#include "test_runner.h"

#include <windows.h>

using lv::win::RegistryRoot;

namespace {

const std::wstring kTestRoot = L"Software\\Lumivor Tests";

// A key of the test's own under the current user, removed with the fixture.
class TestKey
{
public:
    explicit TestKey(const std::wstring &name)
        : m_path(kTestRoot + L"\\" + name)
    {
        // Removes what an earlier run may have left behind if it ended before its destructor ran.
        // The result is ignored because the key is normally not there.
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        // If this fails, the constructor throws and the destructor does not run, so no unopened
        // handle is closed.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key,
                            nullptr) != ERROR_SUCCESS)
            lvt::fail(__FILE__, __LINE__, "cannot create the test key");
    }
    ~TestKey()
    {
        // Closed first, so that the fixture holds no open handle to the key while it is being
        // deleted.
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
    }

    const std::wstring &path() const { return m_path; }

    // The size is in bytes and includes the terminating zero: "22H2" is stored as (4 + 1) * 2 = 10
    // bytes. The type can be changed to store the same text as another kind of string.
    void setText(const wchar_t *name, const std::wstring &value, DWORD type = REG_SZ)
    {
        const LONG status = RegSetValueExW(m_key, name, 0, type, reinterpret_cast<const BYTE *>(value.c_str()),
                                           DWORD((value.size() + 1) * sizeof(wchar_t)));
        LV_COMPARE(status, LONG(ERROR_SUCCESS));
    }
    void setNumber(const wchar_t *name, DWORD value)
    {
        LV_COMPARE(RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)),
                   LONG(ERROR_SUCCESS));
    }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
};

// What a table row wants stored under a name. The text counts only for the kind Text; a
// default-made Value means that nothing is written.
struct Value
{
    enum Kind { Missing, Text, Number } kind = Missing;
    std::wstring text;
};

Value missing() { return {}; }
Value text(std::wstring value) { return {Value::Text, std::move(value)}; }
Value number() { return {Value::Number, {}}; }

// Missing writes nothing, which leaves the name absent only because the key was created empty. The
// number itself does not matter, only that its type is not text.
void write(TestKey &key, const wchar_t *name, const Value &value)
{
    if (value.kind == Value::Text)
        key.setText(name, value.text);
    else if (value.kind == Value::Number)
        key.setNumber(name, 10);
}

} // namespace

// The two values are treated differently: without a product name in text form there is no device
// information at all, while a display version that is missing or not text just becomes empty. An
// empty product name still counts as present.
LV_TEST(deviceInfoFromTheVersionKey)
{
    struct Row
    {
        const char *name;
        Value productName;
        Value displayVersion;
        bool known; // the device information is available
        std::wstring expectedProduct;
        std::wstring expectedVersion;
    };
    // Makes the last row's product name 707 characters long, or 1416 bytes with its terminating
    // zero, to show that long values are not cut.
    const std::wstring longName(700, L'W');
    const std::vector<Row> rows = {
        {"both present", text(L"Windows 10 Pro"), text(L"22H2"), true, L"Windows 10 Pro", L"22H2"},
        {"display version empty", text(L"Windows 10 Pro"), text(L""), true, L"Windows 10 Pro", L""},
        // Older systems have no display version.
        {"display version missing", text(L"Windows 10 Pro"), missing(), true, L"Windows 10 Pro", L""},
        {"display version not text", text(L"Windows 10 Pro"), number(), true, L"Windows 10 Pro", L""},
        {"product name empty", text(L""), text(L"22H2"), true, L"", L"22H2"},
        {"product name missing", missing(), text(L"22H2"), false, L"", L""},
        {"product name not text", number(), text(L"22H2"), false, L"", L""},
        {"non-Latin and long", text(L"ویندوز " + longName), text(L"۲۲H2"), true, L"ویندوز " + longName, L"۲۲H2"},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        // Made anew for each row and removed at the end of the pass, so values of one row cannot
        // show up in the next.
        TestKey key(L"device");
        write(key, L"ProductName", row.productName);
        write(key, L"DisplayVersion", row.displayVersion);
        const std::optional<lv::win::DeviceInfo> info = lv::win::readDeviceInfo(RegistryRoot::CurrentUser, key.path());
        LV_COMPARE(info.has_value(), row.known);
        // Rows that expect no information end here; their expected strings are not compared.
        if (!info)
            continue;
        LV_COMPARE(info->productName, row.expectedProduct);
        LV_COMPARE(info->displayVersion, row.expectedVersion);
        LV_COMPARE(info->computerName, lv::win::computerName());
    }
    lvt::setRow("key missing");
    LV_CHECK(!lv::win::readDeviceInfo(RegistryRoot::CurrentUser, kTestRoot + L"\\no such key"));
}

// An empty value and a missing one must stay apart: the first is an optional holding an empty
// string, the second an optional holding nothing. A number or a missing key also reads as nothing,
// and text of the expandable type comes back with its %SystemRoot% unreplaced.
LV_TEST(registryStringPresentEmptyMissing)
{
    TestKey key(L"strings");
    key.setText(L"present", L"a value");
    key.setText(L"empty", L"");
    key.setText(L"unexpanded", L"%SystemRoot%\\x", REG_EXPAND_SZ);
    key.setNumber(L"number", 7);
    const auto read = [&key](const wchar_t *name) {
        return lv::win::readRegistryString(RegistryRoot::CurrentUser, key.path(), name);
    };
    LV_COMPARE(read(L"present"), std::optional<std::wstring>(L"a value"));
    LV_COMPARE(read(L"empty"), std::optional<std::wstring>(L""));
    LV_COMPARE(read(L"unexpanded"), std::optional<std::wstring>(L"%SystemRoot%\\x"));
    LV_COMPARE(read(L"missing"), std::optional<std::wstring>());
    LV_COMPARE(read(L"number"), std::optional<std::wstring>());
    LV_COMPARE(lv::win::readRegistryString(RegistryRoot::CurrentUser, key.path() + L"\\gone", L"present"),
               std::optional<std::wstring>());
}

LV_TEST(deviceInfoOfThisSystem)
{
    const std::optional<lv::win::DeviceInfo> info = lv::win::readDeviceInfo();
    // A failed check throws, so the lines below use info only when it holds a value.
    LV_CHECK(info.has_value());
    LV_CHECK(!info->productName.empty());
    LV_CHECK(!info->computerName.empty());
    LV_COMPARE(info->productName,
               lv::win::readRegistryString(RegistryRoot::LocalMachine, lv::win::kWindowsVersionKey, L"ProductName")
                   .value_or(L"?"));
}
