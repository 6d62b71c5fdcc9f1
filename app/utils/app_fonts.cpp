/*
 * Loads the app's three font faces from its resources, registers them with Qt and makes the app's
 * family name the default font. The bold face is registered twice: as shipped, and as an in-memory
 * copy whose name table has been rebuilt under a family of its own. The small helpers read and
 * write the big-endian fields that this rebuild needs. Since the application's default font is
 * read and set here, the application object must exist first.
 */
#include "utils/app_fonts.h"

#include <QDebug>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <tuple>
#include <vector>

namespace lv {

namespace {

const char *const kFontDir = ":/Lumivor/assets/fonts/";
const QString kFamily = QStringLiteral("IranYekan");
const QString kBoldFamily = QStringLiteral("IranYekanBold");

// Big-endian: bytes 0x01 0x90 give 400. The quint8 casts keep a negative char from spreading its
// sign into the high byte. Callers make sure that both bytes lie inside `d`.
quint16 u16(const QByteArray &d, qsizetype at)
{
    return quint16((quint8(d[at]) << 8) | quint8(d[at + 1]));
}

quint32 u32(const QByteArray &d, qsizetype at)
{
    return (quint32(u16(d, at)) << 16) | u16(d, at + 2);
}

void put16(QByteArray &d, qsizetype at, quint16 v)
{
    d[at] = char(v >> 8);
    d[at + 1] = char(v & 0xFF);
}

void put32(QByteArray &d, qsizetype at, quint32 v)
{
    put16(d, at, quint16(v >> 16));
    put16(d, at + 2, quint16(v & 0xFFFF));
}

void append16(QByteArray &d, quint16 v)
{
    d.append(char(v >> 8));
    d.append(char(v & 0xFF));
}

void padTo4(QByteArray &d)
{
    while (d.size() % 4)
        d.append('\0');
}

// Adds big-endian 32-bit words, wrapping at 2^32. Bytes past `length` count as zero, so the five
// bytes 00 00 00 01 02 sum as 0x00000001 + 0x02000000.
quint32 checksum(const QByteArray &d, qsizetype from, qsizetype length)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < length; i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (from + i + b < d.size() && i + b < length ? quint8(d[from + i + b]) : 0);
        sum += word;
    }
    return sum;
}

struct NameRecord
{
    quint16 platform, encoding, language, nameId;
    QByteArray text;
};

QByteArray utf16be(const QString &s)
{
    QByteArray out;
    for (QChar c : s)
        append16(out, c.unicode());
    return out;
}

bool registerFile(const QString &path, QByteArray *data = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Font missing:" << path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Handed out before registration, so the caller has the bytes even if Qt refuses the font; a
    // missing file leaves `data` as it was.
    if (data)
        *data = bytes;
    if (QFontDatabase::addApplicationFontFromData(bytes) < 0) {
        qWarning().noquote() << "Font not registered:" << path;
        return false;
    }
    return true;
}

} // namespace

// Works on a copy and returns an empty array when the font's tables do not fit its size. Empty
// input, as left by a missing bold file, ends the same way.
QByteArray withFontFamily(const QByteArray &font, const QString &family)
{
    if (font.size() < 12)
        return {};
    const quint16 tables = u16(font, 4);
    // A 12-byte header, then 16 bytes per table: 10 tables need 172 bytes.
    if (font.size() < 12 + 16 * qsizetype(tables))
        return {};
    qsizetype nameRecord = -1, headRecord = -1;
    for (quint16 t = 0; t < tables; ++t) {
        const qsizetype rec = 12 + 16 * t;
        const QByteArray tag = font.mid(rec, 4);
        if (tag == "name")
            nameRecord = rec;
        else if (tag == "head")
            headRecord = rec;
    }
    if (nameRecord < 0 || headRecord < 0)
        return {};
    const qsizetype nameAt = u32(font, nameRecord + 8);
    const qsizetype nameLength = u32(font, nameRecord + 12);
    if (nameAt + nameLength > font.size() || nameLength < 6)
        return {};
    const quint16 count = u16(font, nameAt + 2);
    const qsizetype strings = nameAt + u16(font, nameAt + 4);
    if (6 + 12 * qsizetype(count) > nameLength)
        return {};

    // The names a font matcher reads a family or face identity from.
    const auto replaced = [](quint16 id) {
        // Ids 16, 17, 21 and 22 are dropped and not written again, so that matchers fall back to
        // the family in id 1.
        return id == 1 || id == 3 || id == 4 || id == 6 || id == 16 || id == 17 || id == 21 || id == 22;
    };
    std::vector<NameRecord> records;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype rec = nameAt + 6 + 12 * i;
        NameRecord r{u16(font, rec), u16(font, rec + 2), u16(font, rec + 4), u16(font, rec + 6), {}};
        // Languages from 0x8000 point into a language-tag list, which the format 0 table written
        // below does not have.
        if (replaced(r.nameId) || r.language >= 0x8000)
            continue;
        const qsizetype at = strings + u16(font, rec + 10);
        const qsizetype length = u16(font, rec + 8);
        if (at + length > font.size())
            return {};
        r.text = font.mid(at, length);
        records.push_back(r);
    }
    const QByteArray ascii = family.toLatin1();
    // Each id is written as UTF-16 for platform 3 and as single bytes for platform 1, so `family`
    // should be plain ASCII to read the same in both.
    for (quint16 id : {1, 3, 4, 6}) {
        records.push_back({3, 1, 0x409, id, utf16be(family)});
        records.push_back({1, 0, 0, id, ascii});
    }
    // The font format wants name records in this order. Text offsets are assigned after sorting,
    // so they follow it.
    std::sort(records.begin(), records.end(), [](const NameRecord &a, const NameRecord &b) {
        return std::tie(a.platform, a.encoding, a.language, a.nameId)
               < std::tie(b.platform, b.encoding, b.language, b.nameId);
    });

    QByteArray table;
    append16(table, 0);
    append16(table, quint16(records.size()));
    // Where the texts begin: 20 records put them at 6 + 240 = 246.
    append16(table, quint16(6 + 12 * records.size()));
    QByteArray storage;
    for (const NameRecord &r : records) {
        append16(table, r.platform);
        append16(table, r.encoding);
        append16(table, r.language);
        append16(table, r.nameId);
        append16(table, quint16(r.text.size()));
        append16(table, quint16(storage.size()));
        storage += r.text;
    }
    table += storage;

    // The new table goes at the end; the old one stays as unreferenced bytes.
    QByteArray out = font;
    // Tables start on four-byte boundaries: a 1001-byte font gets its new table at 1004. The
    // directory entry keeps the length without padding.
    padTo4(out);
    const qsizetype newAt = out.size();
    out += table;
    padTo4(out);
    put32(out, nameRecord + 4, checksum(out, newAt, table.size()));
    put32(out, nameRecord + 8, quint32(newAt));
    put32(out, nameRecord + 12, quint32(table.size()));

    const qsizetype headAt = u32(out, headRecord + 8);
    if (headAt + 12 > out.size())
        return {};
    // The whole-file sum is taken with this field at zero, and after all other edits, because any
    // later change would make it wrong. The directory's checksum for `head` also counts the field
    // as zero, so it stays as it is.
    put32(out, headAt + 8, 0);
    put32(out, headAt + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
    return out;
}

bool registerAppFonts()
{
    // A failure does not stop the remaining steps; it only turns the result false.
    bool ok = true;
    QByteArray bold;
    ok &= registerFile(QString::fromLatin1(kFontDir) + "Vazirmatn-Regular.ttf");
    ok &= registerFile(QString::fromLatin1(kFontDir) + "Vazirmatn-Medium.ttf");
    ok &= registerFile(QString::fromLatin1(kFontDir) + "Vazirmatn-Bold.ttf", &bold);

    // A substitution keeps the requested weight, so "IranYekanBold" needs a
    // family of its own that holds nothing but the bold face.
    const QByteArray renamed = withFontFamily(bold, kBoldFamily);
    // Without the renamed copy, the bold name falls back to the shared family, where the weight
    // requested by the text decides the face.
    if (renamed.isEmpty() || QFontDatabase::addApplicationFontFromData(renamed) < 0) {
        qWarning() << "Bold family not registered";
        QFont::insertSubstitution(kBoldFamily, QStringLiteral("Vazirmatn"));
        ok = false;
    }
    QFont::insertSubstitution(kFamily, QStringLiteral("Vazirmatn"));

    // Starting from the current default keeps its size and other settings; just the family
    // changes.
    QFont font = QGuiApplication::font();
    font.setFamilies({kFamily});
    QGuiApplication::setFont(font);
    return ok;
}

} // namespace lv
