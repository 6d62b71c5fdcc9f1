// Text from the service or from other users is drawn as plain text. Every QML
// file the program carries is read: each Text or Label (or a type made from
// one) whose text is anything but a string literal must say
// `textFormat: Text.PlainText`; rich text only in the few allowed places,
// which show HTML after the sanitiser.
#include "main/static_qml_modules.h"

#include "ui/app_rig.h"
#include "ui/qml_sources.h"
#include "ui/test_view.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// A reader of QML's structure: objects, their bindings and inline components.
// Expressions are kept as text; only their extent matters.

struct Token
{
    enum Kind { Ident, String, Number, Punct, Newline, End } kind = End;
    QString text;
    int line = 0;
};

// A "/" starts a regular expression where no value stands before it.
bool regexMayStart(const QList<Token> &tokens)
{
    for (auto it = tokens.crbegin(); it != tokens.crend(); ++it) {
        if (it->kind == Token::Newline)
            continue;
        if (it->kind == Token::Punct)
            return QStringLiteral("(,=:[!&|?{};+-*%<>~^").contains(it->text);
        return it->kind == Token::Ident && (it->text == u"return" || it->text == u"typeof");
    }
    return true;
}

QList<Token> tokenize(const QString &source)
{
    QList<Token> tokens;
    int line = 1;
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        if (c == u'\n') {
            tokens.append({Token::Newline, {}, line});
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == u'/' && regexMayStart(tokens) && i + 1 < n && source.at(i + 1) != u'/'
                   && source.at(i + 1) != u'*') {
            // A regular expression literal: its slashes and quotes are no code.
            qsizetype j = i + 1;
            bool inClass = false;
            while (j < n && source.at(j) != u'\n' && (inClass || source.at(j) != u'/')) {
                if (source.at(j) == u'\\')
                    ++j;
                else if (source.at(j) == u'[')
                    inClass = true;
                else if (source.at(j) == u']')
                    inClass = false;
                ++j;
            }
            ++j;
            while (j < n && source.at(j).isLetter())
                ++j;
            tokens.append({Token::String, source.mid(i, j - i), line});
            i = j;
        } else if (c == u'/' && i + 1 < n && source.at(i + 1) == u'/') {
            while (i < n && source.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && source.at(i + 1) == u'*') {
            i += 2;
            while (i + 1 < n && !(source.at(i) == u'*' && source.at(i + 1) == u'/')) {
                if (source.at(i) == u'\n')
                    ++line;
                ++i;
            }
            i += 2;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            const int start = line;
            qsizetype j = i + 1;
            while (j < n && source.at(j) != c) {
                if (source.at(j) == u'\\')
                    ++j;
                else if (source.at(j) == u'\n')
                    ++line;
                ++j;
            }
            tokens.append({Token::String, source.mid(i, j + 1 - i), start});
            i = j + 1;
        } else if (c.isLetter() || c == u'_' || c == u'$') {
            qsizetype j = i;
            while (j < n && (source.at(j).isLetterOrNumber() || source.at(j) == u'_' || source.at(j) == u'$'))
                ++j;
            tokens.append({Token::Ident, source.mid(i, j - i), line});
            i = j;
        } else if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && (source.at(j).isLetterOrNumber() || source.at(j) == u'.'))
                ++j;
            tokens.append({Token::Number, source.mid(i, j - i), line});
            i = j;
        } else {
            tokens.append({Token::Punct, QString(c), line});
            ++i;
        }
    }
    tokens.append({Token::End, {}, line});
    return tokens;
}

struct Binding
{
    QString value;     // the expression's tokens, joined by spaces
    bool literal = false; // one string literal and nothing else
    int line = 0;
};

struct QmlObject
{
    QString type;          // last segment of the type name
    QString componentName; // set for the root of an inline component
    int line = 0;
    bool fileRoot = false;
    QHash<QString, Binding> bindings;
    QList<QmlObject *> children;
};

class QmlReader
{
public:
    explicit QmlReader(const QString &source)
        : m_tokens(tokenize(source))
    {}

    // The file's root object, or null with error() set.
    QmlObject *read()
    {
        skipHeader();
        QmlObject *root = nullptr;
        if (peek().kind == Token::Ident) {
            const Token first = peek();
            const QString type = qualifiedName();
            if (at(u"{"))
                root = object(type, first.line);
        }
        if (!root)
            fail(QStringLiteral("no root object"));
        else
            root->fileRoot = true;
        return m_error.isEmpty() ? root : nullptr;
    }

    QString error() const { return m_error; }
    // Every object read, in source order.
    const std::vector<std::unique_ptr<QmlObject>> &objects() const { return m_objects; }
    // "id.text" targets of property aliases.
    const QSet<QString> &aliasTargets() const { return m_aliasTargets; }

private:
    const Token &peek(int ahead = 0) const
    {
        const qsizetype index = qMin(m_pos + ahead, m_tokens.size() - 1);
        return m_tokens.at(index);
    }
    bool at(QStringView punct) const { return peek().kind == Token::Punct && peek().text == punct; }
    const Token &take() { return m_tokens.at(qMin(m_pos++, m_tokens.size() - 1)); }
    void skipNewlines()
    {
        while (peek().kind == Token::Newline)
            ++m_pos;
    }
    // Skips newlines; returns the next significant token without taking it.
    const Token &nextSignificant()
    {
        skipNewlines();
        return peek();
    }
    void fail(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(peek().line).arg(why);
        m_pos = m_tokens.size() - 1;
    }

    void skipHeader()
    {
        for (;;) {
            skipNewlines();
            if (peek().kind == Token::Ident && (peek().text == u"import" || peek().text == u"pragma")) {
                while (peek().kind != Token::Newline && peek().kind != Token::End)
                    ++m_pos;
            } else {
                return;
            }
        }
    }

    QString qualifiedName()
    {
        QString name = take().text;
        while (at(u".") && peek(1).kind == Token::Ident) {
            ++m_pos;
            name += u'.' + take().text;
        }
        return name;
    }

    static bool isTypeName(const QString &qualified)
    {
        const QString last = qualified.section(u'.', -1);
        return !last.isEmpty() && last.at(0).isUpper();
    }

    // At "{": reads the body of an object up to its "}".
    QmlObject *object(const QString &qualifiedType, int line)
    {
        auto owned = std::make_unique<QmlObject>();
        QmlObject *obj = owned.get();
        obj->type = qualifiedType.section(u'.', -1);
        obj->line = line;
        m_objects.push_back(std::move(owned));
        take(); // {
        members(obj, QString());
        return obj;
    }

    // Members up to and including the closing "}". Grouped properties
    // ("anchors { ... }") add their bindings to the object under a prefix.
    void members(QmlObject *obj, const QString &prefix)
    {
        for (;;) {
            skipNewlines();
            const Token &t = peek();
            if (t.kind == Token::End)
                return fail(QStringLiteral("unclosed object"));
            if (t.kind == Token::Punct && t.text == u"}") {
                ++m_pos;
                return;
            }
            if (t.kind == Token::Punct && t.text == u";") {
                ++m_pos;
                continue;
            }
            if (t.kind != Token::Ident)
                return fail(QStringLiteral("unexpected '%1'").arg(t.text));
            member(obj, prefix);
            if (!m_error.isEmpty())
                return;
        }
    }

    void member(QmlObject *obj, const QString &prefix)
    {
        const Token first = peek();
        const QString &word = first.text;
        if (word == u"component" && peek(1).kind == Token::Ident && peek(2).text == u":") {
            const QString name = peek(1).text;
            m_pos += 3;
            const Token typeToken = nextSignificant();
            const QString type = qualifiedName();
            if (!at(u"{"))
                return fail(QStringLiteral("inline component without a body"));
            QmlObject *child = object(type, typeToken.line);
            child->componentName = name;
            obj->children.append(child);
            return;
        }
        if (word == u"readonly" || word == u"required" || word == u"default" || word == u"property") {
            while (peek().text == u"readonly" || peek().text == u"required" || peek().text == u"default")
                ++m_pos;
            if (peek().text != u"property") {
                // "required name" declares an existing property required.
                take();
                return;
            }
            ++m_pos;
            const QString type = take().text;
            if (at(u"<")) { // list<Type>
                while (!at(u">") && peek().kind != Token::End)
                    ++m_pos;
                ++m_pos;
            }
            const Token name = take();
            if (!at(u":"))
                return;
            ++m_pos;
            if (type == u"alias") {
                const int from = m_pos;
                value(obj, prefix + name.text, name.line);
                QStringList parts;
                for (int k = from; k < m_pos; ++k) {
                    if (m_tokens.at(k).kind != Token::Newline)
                        parts << m_tokens.at(k).text;
                }
                m_aliasTargets.insert(parts.join(QString()));
                return;
            }
            value(obj, prefix + name.text, name.line);
            return;
        }
        if (word == u"signal") {
            while (peek().kind != Token::Newline && peek().kind != Token::End && !at(u";") && !at(u"}")) {
                if (at(u"("))
                    skipBalanced();
                else
                    ++m_pos;
            }
            return;
        }
        if (word == u"function" || word == u"enum") {
            while (!at(u"{") && peek().kind != Token::End)
                ++m_pos;
            skipBalanced();
            return;
        }
        const QString name = qualifiedName();
        skipNewlines();
        if (at(u"{")) {
            if (isTypeName(name)) {
                obj->children.append(object(name, first.line));
            } else {
                ++m_pos;
                members(obj, prefix + name + u'.');
            }
            return;
        }
        if (peek().kind == Token::Ident && peek().text == u"on") { // Behavior on x { }
            ++m_pos;
            qualifiedName();
            skipNewlines();
            if (!at(u"{"))
                return fail(QStringLiteral("value source without a body"));
            obj->children.append(object(name, first.line));
            return;
        }
        if (!at(u":"))
            return fail(QStringLiteral("expected ':' after '%1'").arg(name));
        ++m_pos;
        value(obj, prefix + name, first.line);
    }

    // After "name:": an object, a list or an expression.
    void value(QmlObject *obj, const QString &name, int line)
    {
        const Token &t = nextSignificant();
        if (t.kind == Token::Ident && isTypeName(t.text)) {
            const int save = m_pos;
            const QString type = qualifiedName();
            if (at(u"{")) {
                obj->children.append(object(type, t.line));
                return;
            }
            m_pos = save;
        }
        if (at(u"[") && listOfObjects()) {
            ++m_pos;
            for (;;) {
                const Token &item = nextSignificant();
                if (at(u"]")) {
                    ++m_pos;
                    return;
                }
                if (at(u",")) {
                    ++m_pos;
                    continue;
                }
                if (item.kind != Token::Ident)
                    return fail(QStringLiteral("unexpected '%1' in a list").arg(item.text));
                const QString type = qualifiedName();
                skipNewlines();
                if (!at(u"{"))
                    return fail(QStringLiteral("expected an object in a list"));
                obj->children.append(object(type, item.line));
            }
        }
        obj->bindings.insert(name, expression(line));
    }

    // "[" starting a list of objects rather than a script array.
    bool listOfObjects() const
    {
        int k = 1;
        while (peek(k).kind == Token::Newline)
            ++k;
        if (peek(k).kind != Token::Ident || !isTypeName(peek(k).text))
            return false;
        ++k;
        while (peek(k).text == u"." && peek(k + 1).kind == Token::Ident)
            k += 2;
        while (peek(k).kind == Token::Newline)
            ++k;
        return peek(k).text == u"{";
    }

    void skipBalanced()
    {
        int depth = 0;
        do {
            const Token &t = take();
            if (t.kind == Token::End)
                return fail(QStringLiteral("unbalanced brackets"));
            if (t.kind == Token::Punct) {
                if (t.text == u"{" || t.text == u"(" || t.text == u"[")
                    ++depth;
                else if (t.text == u"}" || t.text == u")" || t.text == u"]")
                    --depth;
            }
        } while (depth > 0);
    }

    // A script expression or block: up to a ";" or "}" at its own depth, or a
    // line end where nothing says the expression goes on.
    Binding expression(int line)
    {
        static const QString continuesAfter = QStringLiteral("+-*/%?:&|!=<>,.([{^~");
        static const QString continuesBefore = QStringLiteral("?:.+-*/%&|=<>)]^");
        Binding binding;
        binding.line = line;
        QStringList parts;
        int depth = 0;
        int significant = 0;
        bool onlyString = true;
        Token last;
        for (;;) {
            const Token &t = peek();
            if (t.kind == Token::End)
                break;
            if (t.kind == Token::Newline) {
                if (depth > 0) {
                    ++m_pos;
                    continue;
                }
                int k = 0;
                while (peek(k).kind == Token::Newline)
                    ++k;
                const Token &next = peek(k);
                const bool goesOn = (last.kind == Token::Punct && continuesAfter.contains(last.text))
                    || (next.kind == Token::Punct && continuesBefore.contains(next.text));
                if (!goesOn || significant == 0)
                    break;
                m_pos += k;
                continue;
            }
            if (t.kind == Token::Punct) {
                if (depth == 0 && (t.text == u";" || t.text == u"}" || t.text == u"]" || t.text == u")"))
                    break;
                if (t.text == u"{" || t.text == u"(" || t.text == u"[")
                    ++depth;
                else if (t.text == u"}" || t.text == u")" || t.text == u"]")
                    --depth;
            }
            if (t.kind != Token::String)
                onlyString = false;
            parts << t.text;
            last = t;
            ++significant;
            ++m_pos;
        }
        binding.value = parts.join(u' ');
        binding.literal = significant == 1 && onlyString;
        return binding;
    }

    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    QString m_error;
    std::vector<std::unique_ptr<QmlObject>> m_objects;
    QSet<QString> m_aliasTargets;
};

// ---------------------------------------------------------------------------
// The rule over every file.

struct QmlFile
{
    QString path;
    QString source;
    std::unique_ptr<QmlReader> reader;
    QmlObject *root = nullptr;
};

// Rich text stays only where HTML from the service is shown after the
// sanitiser, whose links RichTextLinks makes reachable.
const QSet<QString> kRichAllowed = {
    QStringLiteral("SpecsTabDesktop.qml#description"), // the title's description
    QStringLiteral("PersonFactsDesktop.qml#bio"), // the person's biography
};

const QSet<QString> kTextTypes = {QStringLiteral("Text"), QStringLiteral("Label")};

const Binding *bindingOf(const QmlObject &obj, const QString &name)
{
    const auto it = obj.bindings.constFind(name);
    return it == obj.bindings.cend() ? nullptr : &it.value();
}

bool isPlain(const Binding *format)
{
    return format && QRegularExpression(QStringLiteral("^(Text|Label)\\s\\.\\sPlainText$")).match(format->value).hasMatch();
}

class PlainTextRule
{
public:
    explicit PlainTextRule(std::vector<QmlFile> &files)
        : m_files(files)
    {
        for (QmlFile &file : m_files) {
            if (file.root)
                m_fileTypes.insert(QFileInfo(file.path).completeBaseName(), file.root);
        }
    }

    // One line per fault: "path:line: why".
    QStringList faults()
    {
        QStringList out;
        for (QmlFile &file : m_files) {
            if (!file.root)
                continue;
            QHash<QString, QmlObject *> inlineTypes;
            for (const auto &obj : file.reader->objects()) {
                if (!obj->componentName.isEmpty())
                    inlineTypes.insert(obj->componentName, obj.get());
            }
            for (const auto &obj : file.reader->objects())
                check(file, *obj, inlineTypes, out);
        }
        return out;
    }

private:
    // The chain of definitions an object's type is made of, nearest first;
    // empty when the type is no text type.
    QList<const QmlObject *> textChain(const QmlObject &obj, const QHash<QString, QmlObject *> &inlineTypes) const
    {
        QList<const QmlObject *> chain;
        const QmlObject *at = &obj;
        for (int guard = 0; guard < 16; ++guard) {
            if (kTextTypes.contains(at->type))
                return chain;
            const QmlObject *next = inlineTypes.value(at->type);
            if (!next)
                next = m_fileTypes.value(at->type);
            if (!next || next == at)
                return {};
            chain << next;
            at = next;
        }
        return {};
    }

    void check(const QmlFile &file, const QmlObject &obj, const QHash<QString, QmlObject *> &inlineTypes,
               QStringList &out) const
    {
        // An inline component's definition is checked with the file it is
        // defined in (the chain of its users reaches it as well).
        QList<const QmlObject *> chain = textChain(obj, inlineTypes);
        if (chain.isEmpty() && !kTextTypes.contains(obj.type))
            return;
        QList<const QmlObject *> all = {&obj};
        all << chain;
        const Binding *text = nullptr;
        const Binding *format = nullptr;
        for (const QmlObject *o : all) {
            if (!text)
                text = bindingOf(*o, QStringLiteral("text"));
            if (!format)
                format = bindingOf(*o, QStringLiteral("textFormat"));
        }
        const QString name = QFileInfo(file.path).fileName();
        const Binding *id = bindingOf(obj, QStringLiteral("id"));
        const QString where = QStringLiteral("%1:%2: %3%4").arg(file.path).arg(obj.line).arg(obj.type,
            id ? QStringLiteral(" (id %1)").arg(id->value) : QString());
        if (format && !isPlain(format)) {
            if (!id || !kRichAllowed.contains(name + u'#' + id->value))
                out << where + QStringLiteral(" is drawn as %1; only allowed HTML views may be rich").arg(format->value);
            return;
        }
        if (isPlain(format))
            return;
        const bool definition = obj.fileRoot || !obj.componentName.isEmpty();
        const bool setElsewhere = id
            && (file.reader->aliasTargets().contains(id->value + QStringLiteral(".text"))
                || QRegularExpression(QStringLiteral("\\b%1\\s*\\.\\s*text\\s*=[^=]").arg(id->value))
                       .match(file.source).hasMatch());
        if (!text) {
            // A type made from a Text is checked where its text is set.
            if (definition && !setElsewhere)
                return;
            out << where + QStringLiteral(" gets its text from elsewhere but has no textFormat: Text.PlainText");
            return;
        }
        if (text->literal && !setElsewhere)
            return;
        out << where + QStringLiteral(" shows \"%1\" (line %2) without textFormat: Text.PlainText").arg(text->value).arg(text->line);
    }

    std::vector<QmlFile> &m_files;
    QHash<QString, QmlObject *> m_fileTypes;
};

QStringList faultsIn(std::vector<QmlFile> &files)
{
    for (QmlFile &file : files) {
        file.reader = std::make_unique<QmlReader>(file.source);
        file.root = file.reader->read();
    }
    return PlainTextRule(files).faults();
}

QStringList faultsInOne(const QString &source)
{
    std::vector<QmlFile> files;
    files.push_back({QStringLiteral("Scene.qml"), source, nullptr, nullptr});
    return faultsIn(files);
}

} // namespace

class PlainTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ruleReadsQml_data();
    void ruleReadsQml();
    void typesMadeFromText();
    void everyShippedTextFromDataIsPlain();
    void hostileDataIsShownLiterally_data();
    void hostileDataIsShownLiterally();
    void cleanupTestCase() { m_rig.reset(); }

private:
    std::unique_ptr<lv::test::AppRig> m_rig;
};

// The rule on small scenes: what it must flag and what it must let pass.
void PlainTextTest::ruleReadsQml_data()
{
    QTest::addColumn<QString>("qml");
    QTest::addColumn<int>("faults");

    QTest::newRow("literal") << "Item { Text { text: \"ثابت\" } }" << 0;
    QTest::newRow("bound") << "Item { Text { text: model.name } }" << 1;
    QTest::newRow("bound plain") << "Item { Text { text: model.name; textFormat: Text.PlainText } }" << 0;
    QTest::newRow("label bound") << "Item {\n Label {\n  text: author\n }\n}" << 1;
    QTest::newRow("styled") << "Item { Text { text: a; textFormat: Text.StyledText } }" << 1;
    QTest::newRow("rich literal") << "Item { Text { text: \"<b>x</b>\"; textFormat: Text.RichText } }" << 1;
    QTest::newRow("concatenated literals") << "Item { Text { text: \"a\" + name } }" << 1;
    QTest::newRow("multi-line ternary")
        << "Item {\n Text {\n  text: ready\n   ? title\n   : \"—\"\n  color: \"red\"\n }\n}" << 1;
    QTest::newRow("multi-line ternary, plain after")
        << "Item {\n Text {\n  text: ready\n   ? title\n   : \"—\"\n  textFormat: Text.PlainText\n }\n}" << 0;
    QTest::newRow("script block with braces")
        << "Item {\n Text {\n  text: {\n   if (a) { return \"}\" }\n   return b\n  }\n }\n Text { text: c }\n}" << 2;
    QTest::newRow("nested in delegate")
        << "Item { ListView { delegate: Item { Row { Text { text: modelData } } } } }" << 1;
    QTest::newRow("in a list of objects")
        << "Item { data: [ Item {}, Label { text: x } ] }" << 1;
    QTest::newRow("grouped property and behavior")
        << "Item { Text { font { bold: true } Behavior on opacity { NumberAnimation {} } text: a } }" << 1;
    QTest::newRow("strings and comments hide braces")
        << "Item {\n // } Text { text: a }\n Text { text: \"{\"; /* } */ }\n}" << 0;
    QTest::newRow("function bodies skipped")
        << "Item {\n function f(x) { return { a: x } }\n Text { text: f(1).a }\n}" << 1;
    QTest::newRow("set through an alias")
        << "Item {\n property alias caption: label.text\n Text { id: label; text: \"\" }\n}" << 1;
    QTest::newRow("set by script")
        << "Item {\n Text { id: label }\n Component.onCompleted: label.text = name\n}" << 1;
    QTest::newRow("qualified type") << "Item { QQ.Text { text: a } }" << 1;
    QTest::newRow("regular expression with slashes")
        << "Item {\n function ok(a) { return /^https?:\\/\\//i.test(a) }\n Text { text: u }\n}" << 1;
    QTest::newRow("a division is no regular expression")
        << "Item {\n Text { text: w / 2 + \"/\" }\n Text { text: \"ثابت\" }\n}" << 1;
}

void PlainTextTest::ruleReadsQml()
{
    QFETCH(QString, qml);
    QFETCH(int, faults);
    const QStringList found = faultsInOne(qml);
    QVERIFY2(found.size() == faults, qPrintable(found.join(u'\n')));
}

// A type whose root is a Text: its users bind data through it, so the plain
// format may stand in the definition or at each use.
void PlainTextTest::typesMadeFromText()
{
    std::vector<QmlFile> files;
    files.push_back({QStringLiteral("Heading.qml"), QStringLiteral("Text { font.bold: true }"), nullptr, nullptr});
    files.push_back({QStringLiteral("PlainHeading.qml"),
        QStringLiteral("Heading { textFormat: Text.PlainText }"), nullptr, nullptr});
    files.push_back({QStringLiteral("Page.qml"), QStringLiteral(R"(Item {
    component Caption: Label { color: "gray" }
    Heading { text: "ثابت" }
    Heading { text: title }
    PlainHeading { text: title }
    Caption { text: author }
    Caption { text: author; textFormat: Text.PlainText }
})"), nullptr, nullptr});
    const QStringList found = faultsIn(files);
    QCOMPARE(found.size(), 2);
    QVERIFY2(found.at(0).startsWith(QStringLiteral("Page.qml:4: Heading")), qPrintable(found.at(0)));
    QVERIFY2(found.at(1).startsWith(QStringLiteral("Page.qml:6: Caption")), qPrintable(found.at(1)));
}

void PlainTextTest::everyShippedTextFromDataIsPlain()
{
    std::vector<QmlFile> files;
    for (const lv::test::QmlSource &source : lv::test::shippedQmlSources()) {
        QVERIFY2(source.read, qPrintable(source.path));
        files.push_back({source.path, source.text, nullptr, nullptr});
    }
    // The scan must reach the screens, or it proves nothing.
    QVERIFY2(files.size() > 100, qPrintable(QString::number(files.size())));
    QStringList faults = faultsIn(files);
    for (const QmlFile &file : files) {
        if (!file.root)
            faults.prepend(file.path + QStringLiteral(": not read: ") + file.reader->error());
    }
    std::sort(faults.begin(), faults.end());
    // One line each: a long list would be cut in a single message.
    for (const QString &fault : std::as_const(faults))
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts above are not plain").arg(faults.size())));
}

// Real views given markup where a user or the service puts text: each text
// showing it is plain and shows it as it came; a remote image in it is never
// asked for, while a rich text beside them (the control) does ask for its own.
void PlainTextTest::hostileDataIsShownLiterally_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("remote image") << QStringLiteral("<img src=\"%1/probe.png\" width=40 height=40>");
    QTest::newRow("bold") << QStringLiteral("<b>علی</b>");
    QTest::newRow("entities") << QStringLiteral("&lt;b&gt; &amp; &#60;i&#62;");
    QTest::newRow("link") << QStringLiteral("<a href=\"https://127.0.0.1:1/x\">پیوند</a>");
    QTest::newRow("style") << QStringLiteral("<span style=\"font-size:80px\">x</span><br>y");
}

void PlainTextTest::hostileDataIsShownLiterally()
{
    QFETCH(QString, input);
    if (!m_rig)
        m_rig = std::make_unique<lv::test::AppRig>();
    const QString base = m_rig->service.baseUrl(m_rig->service.openBase()).toString();
    input.replace(QStringLiteral("%1"), base);
    m_rig->service.clearLog();

    lv::test::TestView view(R"(
import QtQuick
import Lumivor
import Lumivor.Browse
import Lumivor.Title
Rectangle {
    id: scene
    property string hostile: ""
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Column {
        width: parent.width
        spacing: 8
        RowHeading { objectName: "heading"; width: 400; title: scene.hostile }
        MovieCardDesktop {
            objectName: "card"
            width: 140
            item: ({ id: 1, type: "movie", title: scene.hostile, year: scene.hostile, poster: "",
                     isFree: false, imdbText: scene.hostile })
        }
        CommentsTabDesktop {
            id: tab
            objectName: "tab"
            width: 600
            provider: QtObject {
                signal changed()
                property bool commentsOpen: true
                property string ratingSummary: scene.hostile
                property var commentSortModel: []
                property int commentSort: 0
                property var comments: []
                property string commentsError: ""
                property bool isLoadingComments: false
                property bool isLoadingMoreComments: false
                property bool isSendingComment: false
                property bool hasMoreComments: false
            }
        }
        CommentCardDesktop {
            objectName: "comment"
            width: 600
            commentsTab: tab
            value: ({ id: 5, authorName: scene.hostile, content: scene.hostile, createdJalali: scene.hostile,
                      avatarUrl: "", likes: 0, dislikes: 0, myVote: "", isMine: false, isPending: false,
                      isSpoiler: false, hasRating: false, rating: 0 })
        }
        Text { objectName: "control"; width: 600; text: scene.hostile.replace("probe.png", "control.png") }
    }
}
)", {800, 900});
    QVERIFY(view.ready());
    view.root()->setProperty("hostile", input);
    // The reply banner names the comment's author.
    QQuickItem *reply = view.find("replyComment");
    QVERIFY(reply);
    QTest::mouseClick(&view.view, Qt::LeftButton, {}, reply->mapToScene(reply->boundingRect().center()).toPoint());
    QTRY_VERIFY(view.find("composerBannerText") && view.find("composerBannerText")->isVisible());

    const auto asked = [&](const QString &file) {
        for (const auto &request : m_rig->service.requests()) {
            if (request.path.endsWith(file))
                return true;
        }
        return false;
    };
    if (input.contains(QStringLiteral("probe.png"))) {
        QTRY_VERIFY_WITH_TIMEOUT(asked(QStringLiteral("/control.png")), 10000);
        QTest::qWait(300);
        QVERIFY(!asked(QStringLiteral("/probe.png")));
    }

    const auto textsShowing = [&](QQuickItem *in) {
        QList<QQuickItem *> found;
        QList<QQuickItem *> todo = {in};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeLast();
            if (item->inherits("QQuickText") && item->property("text").toString().contains(input))
                found << item;
            todo << item->childItems();
        }
        return found;
    };
    for (const char *name : {"heading", "card", "tab", "comment"}) {
        const QList<QQuickItem *> texts = textsShowing(view.find(name));
        QVERIFY2(!texts.isEmpty(), name);
        for (QQuickItem *text : texts) {
            QVERIFY2(text->property("textFormat").toInt() == 0, // Text.PlainText
                     qPrintable(QStringLiteral("%1: a text showing %2").arg(QString::fromLatin1(name),
                         text->property("text").toString())));
        }
    }
    QCOMPARE(textsShowing(view.find("heading")).constFirst()->property("text").toString(), input);
    QCOMPARE(view.find("composerBannerText")->property("text").toString(),
             QStringLiteral("در حال پاسخ به ") + input);
    QCOMPARE(view.find("ratingSummary")->property("text").toString(), input);
}

QTEST_MAIN(PlainTextTest)
#include "tst_app_plain_text.moc"
