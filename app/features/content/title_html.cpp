#include "features/content/title_html.h"

#include <QRegularExpression>

namespace lv::TitleHtml {

bool hasVisibleText(const QString &html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.remove(tags);
    text.remove(QStringLiteral("&nbsp;"), Qt::CaseInsensitive);
    for (const QChar c : std::as_const(text))
        if (!c.isSpace())
            return true;
    return false;
}

QString safeFragment(const QString &html)
{
    static const QRegularExpression blocks(
        QStringLiteral("<(script|style|iframe|object|embed|svg|video|audio|template)\\b[^>]*>.*?</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Left-over openers of those, and every image, wherever they stand.
    static const QRegularExpression singles(
        QStringLiteral("<\\s*/?\\s*(script|style|iframe|object|embed|svg|video|audio|template|img|image|picture|source|link|meta|base)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    // Style and background attributes could name images too.
    static const QRegularExpression attributes(
        QStringLiteral("\\s(style|background)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.remove(blocks);
    out.remove(singles);
    out.remove(attributes);
    return out;
}

} // namespace lv::TitleHtml
