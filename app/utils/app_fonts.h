#pragma once

#include <QByteArray>
#include <QString>

namespace lv {

// Registers the bundled Vazirmatn faces and makes the families the views name
// resolve to them: "IranYekan" (every weight) and "IranYekanBold" (the bold
// face only, whatever weight a view asks for). Also makes "IranYekan" the
// application's default family. Call once, after the QGuiApplication exists.
// Returns false when a face could not be registered (logged).
bool registerAppFonts();

// The font file with every family name record replaced by `family`, so that the
// face registers under that family; an empty array when the data is no font.
QByteArray withFontFamily(const QByteArray &font, const QString &family);

} // namespace lv
