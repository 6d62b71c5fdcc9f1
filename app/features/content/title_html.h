#pragma once

#include <QString>

namespace lv::TitleHtml {

// Whether an HTML fragment shows any text: something is left once every tag,
// every "&nbsp;" and all white space are removed.
bool hasVisibleText(const QString &html);

// The fragment for the rich-text view: scripts, styles, embedded objects and
// every image are dropped (no image is fetched), the rest stays for Qt's
// rich-text subset; links open only through the external-URL check.
QString safeFragment(const QString &html);

} // namespace lv::TitleHtml
