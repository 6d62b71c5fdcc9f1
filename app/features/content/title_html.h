#pragma once

#include <QString>

namespace lv::TitleHtml {

// Whether an HTML fragment shows any text: something is left once every tag,
// every "&nbsp;" and all white space are removed.
bool hasVisibleText(const QString &html);

// The fragment for the rich-text view, rebuilt from its tokens: only tags for
// text, lists and links pass, without attributes but an http(s) `href` on a
// link; scripts, styles and embedded content go with what they hold, every
// other tag goes and its text stays. Text is written back escaped, so nothing
// it holds, or a removal joins, can become a tag.
QString safeFragment(const QString &html);

} // namespace lv::TitleHtml
