/*
 * Reduces an HTML fragment to the text, simple tags and web links a rich-text view may show, and
 * tells whether a fragment has text at all. safeFragment() takes text and tags in turn from
 * Tokens, escapes the text and writes the kept tags anew, so that of a tag as written only its
 * name and a checked link target get through. Raw-text elements and dropped subtrees go together
 * with their content, while other tags not on the list lose just the tag and their text stays.
 */
#include "features/content/title_html.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <cctype>
#include <optional>

namespace lv::TitleHtml {

// Removes tags and "&nbsp;" and looks for one character that is not a space: "<p>&nbsp;</p>" gives
// false, "<p>a</p>" true. A fragment with nothing but a picture counts as empty.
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

namespace {

// What the rich-text view needs for text, lists and links; all of them are
// drawn by Qt without loading anything.
const QSet<QString> &keptTags()
{
    // Names are in lower case, as Tag::name is. Adding one lets the bare tag through but none of
    // its attributes; those would need code in safeFragment().
    static const QSet<QString> tags{
        QStringLiteral("a"),   QStringLiteral("b"),    QStringLiteral("big"),  QStringLiteral("blockquote"),
        QStringLiteral("br"),  QStringLiteral("cite"), QStringLiteral("code"), QStringLiteral("dd"),
        QStringLiteral("dfn"), QStringLiteral("div"),  QStringLiteral("dl"),   QStringLiteral("dt"),
        QStringLiteral("em"),  QStringLiteral("h1"),   QStringLiteral("h2"),   QStringLiteral("h3"),
        QStringLiteral("h4"),  QStringLiteral("h5"),   QStringLiteral("h6"),   QStringLiteral("hr"),
        QStringLiteral("i"),   QStringLiteral("kbd"),  QStringLiteral("li"),   QStringLiteral("ol"),
        QStringLiteral("p"),   QStringLiteral("pre"),  QStringLiteral("s"),    QStringLiteral("samp"),
        QStringLiteral("small"), QStringLiteral("span"), QStringLiteral("strong"), QStringLiteral("sub"),
        QStringLiteral("sup"), QStringLiteral("tt"),   QStringLiteral("u"),    QStringLiteral("ul"),
        QStringLiteral("var"),
    };
    return tags;
}

// The kept tags that have no content and so no end tag; safeFragment() leaves out a written
// "</br>".
bool isVoid(const QString &name)
{
    return name == QLatin1String("br") || name == QLatin1String("hr");
}

// Elements whose content is raw text up to their end tag (a browser reads no
// tags inside): dropped with it.
const QSet<QString> &rawTextTags()
{
    // Their content must not go through the tag reader: a "<" or a quote inside a script would be
    // taken for markup and swallow the text after it.
    static const QSet<QString> tags{
        QStringLiteral("script"),  QStringLiteral("style"),    QStringLiteral("textarea"),
        QStringLiteral("title"),   QStringLiteral("xmp"),      QStringLiteral("iframe"),
        QStringLiteral("noembed"), QStringLiteral("noframes"), QStringLiteral("noscript"),
        QStringLiteral("plaintext"),
    };
    return tags;
}

// Elements whose whole subtree is not text to show: dropped with it.
const QSet<QString> &droppedSubtrees()
{
    // Unlike raw text, the content of these is read tag by tag, so that nested elements of the
    // same name can be counted.
    static const QSet<QString> tags{
        QStringLiteral("svg"),    QStringLiteral("math"),   QStringLiteral("object"), QStringLiteral("video"),
        QStringLiteral("audio"),  QStringLiteral("template"), QStringLiteral("head"), QStringLiteral("select"),
        QStringLiteral("canvas"), QStringLiteral("picture"), QStringLiteral("map"),   QStringLiteral("applet"),
        QStringLiteral("frameset"), QStringLiteral("datalist"),
    };
    return tags;
}

// Narrower than QChar::isSpace(), which also accepts the no-break space; in HTML that character
// does not end a name or a value.
bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// ASCII only, since a "<" before another letter, such as "é", is plain text in HTML.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Other attributes are read past but not stored, so they cannot reach the output.
struct Tag
{
    QString name; // lower case
    bool end = false;
    QString href; // the first href, as written
    bool hasHref = false;
};

// The character references of an attribute value, as a browser and Qt's
// parser resolve them; an unknown name stays as it is written.
QString decodeReferences(const QString &value)
{
    // Keys are in lower case because the lookup lowers the written name. The colon, slash, tab and
    // newline matter for links: "javascript&colon;" has to be seen as "javascript:" before the
    // scheme is judged.
    static const QHash<QString, QChar> named{
        {QStringLiteral("amp"), u'&'},  {QStringLiteral("lt"), u'<'},    {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'}, {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0xA0)},
        {QStringLiteral("colon"), u':'}, {QStringLiteral("tab"), u'\t'}, {QStringLiteral("newline"), u'\n'},
        {QStringLiteral("sol"), u'/'},
    };
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'&') {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (j < value.size() && value.at(j) == u'#') {
            ++j;
            const bool hex = j < value.size() && (value.at(j) == u'x' || value.at(j) == u'X');
            if (hex)
                ++j;
            const qsizetype digits = j;
            while (j < value.size() && value.at(j).unicode() < 128
                   && (hex ? isxdigit(value.at(j).unicode()) != 0 : value.at(j).isDigit()))
                ++j;
            bool ok = false;
            // For "&#x41;" the digits are "41", read in base 16 as 65, which gives "A". The index
            // then moves to the ";" and the loop steps past it.
            const uint code = value.mid(digits, j - digits).toUInt(&ok, hex ? 16 : 10);
            // With no digits, or a number too large for uint, just the "&" is copied and reading
            // goes on behind it, so "&#;" comes out unchanged.
            if (!ok || j == digits) {
                out += c;
                continue;
            }
            if (j < value.size() && value.at(j) == u';')
                ++j;
            // Zero, surrogates and numbers beyond Unicode's last code point become the replacement
            // character U+FFFD.
            const bool valid = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
            const char32_t character = valid ? char32_t(code) : char32_t(0xFFFD);
            out += QString::fromUcs4(&character, 1);
            i = j - 1;
            continue;
        }
        // Takes up to ten letters or digits, more than the longest known name has. "&amp;b" yields
        // "amp" and goes on at "b"; in "a=1&b=2" the name "b" is unknown, so the "&" stays.
        while (j < value.size() && j - i <= 10 && (isAsciiLetter(value.at(j)) || value.at(j).isDigit()))
            ++j;
        const auto found = named.constFind(value.mid(i + 1, j - i - 1).toLower());
        if (found == named.constEnd()) {
            out += c;
            continue;
        }
        out += *found;
        if (j < value.size() && value.at(j) == u';')
            ++j;
        i = j - 1;
    }
    return out;
}

// An http(s) address with a host, written as the link's target; none otherwise.
std::optional<QString> webAddress(const QString &written)
{
    // Decoding comes first, so that the checks below see the address as the view would resolve it,
    // not as it was spelled.
    const QString value = decodeReferences(written).trimmed();
    // Browsers remove tabs and line breaks inside an address, so a scheme could be split by one;
    // such a value is refused rather than repaired.
    for (const QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    const QUrl url(value);
    const QString scheme = url.scheme().toLower();
    // A relative address has no scheme and is refused here as well.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

// In text the "&" is left alone, so references already written there keep their meaning. An
// attribute value arrives decoded, so its "&" has to be escaped again, and so does the double
// quote that would end the attribute.
QString escaped(const QString &text, bool inAttribute)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if (inAttribute && c == u'&')
            out += QLatin1String("&amp;");
        else if (inAttribute && c == u'"')
            out += QLatin1String("&quot;");
        else
            out += c;
    }
    return out;
}

// Reads the HTML tokens of a fragment the way a browser's tokeniser does, so
// that what is a tag here is a tag there and the rest is text.
class Tokens
{
public:
    explicit Tokens(const QString &html) : m_s(html) { }

    bool atEnd() const { return m_i >= m_s.size(); }

    // Text up to the next markup, as written.
    QString text()
    {
        // Stops only at a "<" that really starts markup, so "1 < 2" comes back in one piece.
        const qsizetype start = m_i;
        while (m_i < m_s.size() && !startsMarkup())
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    // The markup at the current place: a tag, or nothing for a comment, a
    // declaration or a tag the input ends inside (all dropped).
    std::optional<Tag> markup()
    {
        // Expects to stand on a "<" that startsMarkup() accepted, which is where text() stops
        // unless the input has ended.
        const QChar next = at(m_i + 1);
        if (next == u'!' || next == u'?' || (next == u'/' && !isAsciiLetter(at(m_i + 2)))) {
            skipComment();
            return std::nullopt;
        }
        Tag tag;
        tag.end = next == u'/';
        m_i += tag.end ? 2 : 1;
        const qsizetype nameStart = m_i;
        // Only a space, "/" or ">" ends the name: "<b:x>" is a tag called "b:x", not the kept "b".
        while (m_i < m_s.size() && !isHtmlSpace(m_s.at(m_i)) && m_s.at(m_i) != u'/' && m_s.at(m_i) != u'>')
            ++m_i;
        tag.name = m_s.mid(nameStart, m_i - nameStart).toLower();
        if (!readAttributes(tag))
            return std::nullopt;
        return tag;
    }

    // Past the end tag of a raw-text element (script, style ...), or to the end.
    void skipRawText(const QString &name)
    {
        const QString close = QStringLiteral("</") + name;
        for (;;) {
            const qsizetype at = m_s.indexOf(close, m_i, Qt::CaseInsensitive);
            if (at < 0) {
                m_i = m_s.size();
                return;
            }
            // The name must end here. In a script, "</scripts>" does not close it, and the search
            // goes on behind that match.
            const QChar after = this->at(at + close.size());
            m_i = at + close.size();
            if (isHtmlSpace(after) || after == u'/' || after == u'>' || after.isNull()) {
                Tag ignored;
                readAttributes(ignored);
                return;
            }
        }
    }

private:
    // Gives a null character past the end, so the lookahead needs no bounds checks of its own.
    QChar at(qsizetype i) const { return i < m_s.size() ? m_s.at(i) : QChar(); }

    bool startsMarkup() const
    {
        if (m_s.at(m_i) != u'<')
            return false;
        const QChar next = at(m_i + 1);
        // A "<" before a space, a digit or the end of the input is text, and so is a "</" with
        // nothing after it.
        return isAsciiLetter(next) || next == u'!' || next == u'?' || (next == u'/' && !at(m_i + 2).isNull());
    }

    void skipComment()
    {
        if (m_s.mid(m_i, 4) == QLatin1String("<!--")) {
            // "<!-->" and "<!--->" close at once, as in a browser.
            qsizetype from = m_i + 4;
            if (at(from) == u'>')
                from -= 2;
            else if (at(from) == u'-' && at(from + 1) == u'>')
                from -= 1;
            // In "<!-->" the search starts two characters back, at the first "-", and so finds the
            // "-->" that shares its dashes with the opening. A comment that is never closed takes
            // the rest of the input.
            const qsizetype end = m_s.indexOf(QLatin1String("-->"), from);
            m_i = end < 0 ? m_s.size() : end + 3;
            return;
        }
        // Declarations such as "<!doctype html>", and "</" without a letter after it, end at the
        // first ">".
        const qsizetype end = m_s.indexOf(u'>', m_i + 1);
        m_i = end < 0 ? m_s.size() : end + 1;
    }

    // To the tag's ">"; false when the input ends first.
    bool readAttributes(Tag &tag)
    {
        for (;;) {
            while (m_i < m_s.size() && (isHtmlSpace(m_s.at(m_i)) || m_s.at(m_i) == u'/'))
                ++m_i;
            if (m_i >= m_s.size())
                return false;
            if (m_s.at(m_i) == u'>') {
                ++m_i;
                return true;
            }
            const qsizetype nameStart = m_i++; // a leading "=" belongs to the name
            while (m_i < m_s.size() && !isHtmlSpace(m_s.at(m_i)) && m_s.at(m_i) != u'/' && m_s.at(m_i) != u'>'
                   && m_s.at(m_i) != u'=')
                ++m_i;
            const QString name = m_s.mid(nameStart, m_i - nameStart).toLower();
            while (m_i < m_s.size() && isHtmlSpace(m_s.at(m_i)))
                ++m_i;
            QString value;
            if (at(m_i) == u'=') {
                ++m_i;
                while (m_i < m_s.size() && isHtmlSpace(m_s.at(m_i)))
                    ++m_i;
                const QChar quote = at(m_i);
                if (quote == u'"' || quote == u'\'') {
                    // Inside quotes a ">" does not end the tag, so title="a>b" is one value.
                    // Without the closing quote the input ends inside the tag, which is then
                    // dropped.
                    const qsizetype end = m_s.indexOf(quote, m_i + 1);
                    if (end < 0) {
                        m_i = m_s.size();
                        return false;
                    }
                    value = m_s.mid(m_i + 1, end - m_i - 1);
                    m_i = end + 1;
                } else {
                    const qsizetype start = m_i;
                    // A "/" does not end an unquoted value, or href=a/b would be cut to "a".
                    while (m_i < m_s.size() && !isHtmlSpace(m_s.at(m_i)) && m_s.at(m_i) != u'>')
                        ++m_i;
                    value = m_s.mid(start, m_i - start);
                }
            }
            // When href is repeated the first one counts, as in a browser.
            if (name == QLatin1String("href") && !tag.hasHref) {
                tag.hasHref = true;
                tag.href = value;
            }
        }
    }

    // A reference, not a copy: the string has to outlive the reader.
    const QString &m_s;
    qsizetype m_i = 0;
};

} // namespace

QString safeFragment(const QString &html)
{
    QString out;
    out.reserve(html.size());
    Tokens tokens(html);
    QString dropping; // the element whose subtree is being dropped
    // Zero means output is being written; `dropping` has a meaning only while this is above zero.
    int depth = 0;
    while (!tokens.atEnd()) {
        const QString text = tokens.text();
        if (depth == 0)
            out += escaped(text, false);
        if (tokens.atEnd())
            break;
        const std::optional<Tag> tag = tokens.markup();
        if (!tag)
            continue;
        // Only tags with the dropped element's own name count: "<svg><g><svg></svg></g></svg>"
        // takes the depth through 1, 2, 1 and 0, and the "g" tags change nothing.
        if (depth > 0) {
            if (tag->name == dropping)
                depth += tag->end ? -1 : 1;
            continue;
        }
        if (!tag->end && rawTextTags().contains(tag->name)) {
            tokens.skipRawText(tag->name);
            continue;
        }
        if (!tag->end && droppedSubtrees().contains(tag->name)) {
            dropping = tag->name;
            depth = 1;
            continue;
        }
        if (!keptTags().contains(tag->name) || (tag->end && isVoid(tag->name)))
            continue;
        if (tag->end) {
            out += QStringLiteral("</") + tag->name + QLatin1Char('>');
            continue;
        }
        // The tag is built from its lower-case name alone. A link whose address is refused still
        // becomes a plain "<a>", so its text and its end tag stay in place.
        out += QLatin1Char('<') + tag->name;
        if (tag->name == QLatin1String("a") && tag->hasHref)
            if (const std::optional<QString> href = webAddress(tag->href))
                out += QStringLiteral(" href=\"") + escaped(*href, true) + QLatin1Char('"');
        out += QLatin1Char('>');
    }
    return out;
}

} // namespace lv::TitleHtml
