#pragma once

// The focus graph of a loaded view, explored the way a remote control user
// moves: from the focus the view gave itself, each arrow is pressed (and, when
// a test asks, Enter, Back or the game pad's shoulders), and where the focus
// went is recorded. Putting the focus back on the origin before each press is
// the only move not made by keys (a control that shows only when reached by a
// key is reached again by that key). The result names every control the user
// can see that no key reached, every trap (a control from which no key leads
// back to the others) and every pointer-only action (a hand-cursor mouse area
// with no control around it).
//
//   const FocusGraph graph = exploreFocus(view.view, "home with hero");
//   QVERIFY2(graph.clean(), qPrintable(graph.report()));
#include "core/input/focus_navigator.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>

namespace lv::test {

struct FocusGraph
{
    QString screen;
    QString keys;     // what counted as a move
    int controls = 0; // in sight
    int reached = 0;  // of those, reached by keys
    int nodes = 0;    // every item the focus stood on
    int presses = 0;
    QStringList unreachable;
    QStringList traps;
    QStringList pointerOnly;

    bool clean() const { return unreachable.isEmpty() && traps.isEmpty() && pointerOnly.isEmpty(); }
    QString report() const
    {
        QString line = QStringLiteral("focus graph \"%1\" by %2: %3 of %4 controls reached, traps %5, %6 nodes, "
                                      "%7 presses")
                           .arg(screen, keys)
                           .arg(reached)
                           .arg(controls)
                           .arg(traps.size())
                           .arg(nodes)
                           .arg(presses);
        const auto list = [&line](const char *what, const QStringList &items) {
            if (!items.isEmpty())
                line += QStringLiteral("; %1: %2").arg(QLatin1String(what), items.join(QStringLiteral(", ")));
        };
        list("unreachable", unreachable);
        list("traps", traps);
        list("pointer only", pointerOnly);
        return line;
    }
};

struct FocusGraphOptions
{
    // Where the controls that count live (a dialog's item); the window's root by default.
    QQuickItem *scope = nullptr;
    // Items left out of the count, by object name (a control the screen
    // hides from keys on purpose, with the reason in the test).
    QStringList ignore;
    // Moves besides the arrows: Enter and Back (a test then undoes in
    // afterPress what they opened or left), or the shoulders' graph.
    bool enter = false;
    bool back = false;
    bool shoulders = false;
    // Called after every press, before the next restore (a test may close
    // what a key opened).
    std::function<void()> afterPress;
    int maxNodes = 600;
};

namespace focusgraph {

inline QString describe(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("nothing");
    static const QRegularExpression generated(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    QString type = QString::fromLatin1(item->metaObject()->className());
    type.remove(generated);
    QString named;
    for (const QQuickItem *up = item->parentItem(); up && named.isEmpty(); up = up->parentItem())
        named = up->objectName();
    QString text;
    const QVariant t = item->property("text");
    if (t.typeId() == QMetaType::QString)
        text = t.toString().left(24);
    return QStringLiteral("%1 %2%3%4")
        .arg(type, item->objectName().isEmpty() ? QStringLiteral("(unnamed)") : item->objectName(),
             text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text),
             named.isEmpty() ? QString() : QStringLiteral(" in ") + named);
}

inline bool isAncestorOrSelf(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

inline bool isControl(const QQuickItem *item)
{
    return FocusNavigator::canTakeFocus(item);
}

inline bool holdsControl(const QQuickItem *item)
{
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [](const QQuickItem *c) { return isControl(c) || holdsControl(c); });
}

// A text drawn with its links (rich or styled text holding an anchor).
inline bool showsLinks(const QQuickItem *item)
{
    if (!item->inherits("QQuickText") || item->property("textFormat").toInt() == Qt::PlainText)
        return false;
    return item->property("text").toString().contains(QLatin1String("<a "), Qt::CaseInsensitive);
}

inline void collectControls(QQuickItem *item, QList<QQuickItem *> &controls, QList<QQuickItem *> &pointerOnly,
                            bool insideControl = false)
{
    if (!item->isVisible())
        return;
    const bool control = isControl(item);
    if (control)
        controls << item;
    // A pointer-only action: a mouse area with the click cursor that no
    // control holds, or a text's links with no control over them.
    if (!insideControl && !control && item->inherits("QQuickMouseArea")
        && item->property("cursorShape").toInt() == Qt::PointingHandCursor && FocusNavigator::inSight(item))
        pointerOnly << item;
    if (!insideControl && showsLinks(item) && FocusNavigator::inSight(item) && !holdsControl(item))
        pointerOnly << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectControls(child, controls, pointerOnly, insideControl || item->activeFocusOnTab());
}

inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace focusgraph

// The window must hold the view's first focus already.
inline FocusGraph exploreFocus(QQuickWindow &window, const QString &screen, const FocusGraphOptions &options = {})
{
    using namespace focusgraph;
    FocusGraph graph;
    graph.screen = screen;
    FocusNavigator &navigator = FocusNavigator::instance();
    navigator.attach(&window);

    struct Press
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    QList<Press> presses{{Qt::Key_Up, Qt::NoModifier},
                         {Qt::Key_Down, Qt::NoModifier},
                         {Qt::Key_Left, Qt::NoModifier},
                         {Qt::Key_Right, Qt::NoModifier}};
    QStringList keys{QStringLiteral("arrows")};
    if (options.enter) {
        presses << Press{Qt::Key_Return, Qt::NoModifier};
        keys << QStringLiteral("Enter");
    }
    if (options.back) {
        presses << Press{Qt::Key_Back, Qt::NoModifier};
        keys << QStringLiteral("Back");
    }
    if (options.shoulders) {
        presses << Press{Qt::Key_Tab, Qt::ControlModifier}
                << Press{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier};
        keys << QStringLiteral("shoulders");
    }
    graph.keys = keys.join(QStringLiteral(", "));

    QQuickItem *start = window.activeFocusItem() ? window.activeFocusItem() : window.contentItem();
    QList<QPointer<QQuickItem>> queue{start};
    QHash<QQuickItem *, bool> seen{{start, true}};
    // Where each press led, to tell whether every control leads back.
    QHash<QQuickItem *, QList<QQuickItem *>> ledFrom; // target -> origins
    // How each node was first reached, to come back to one that shows only
    // while reached that way (a card's button shown while its card has the focus).
    struct Via
    {
        QPointer<QQuickItem> from;
        Press press;
    };
    QHash<QQuickItem *, Via> reachedBy;
    const std::function<bool(QQuickItem *, int)> restore = [&](QQuickItem *node, int depth) {
        if (node->isVisible()) {
            node->forceActiveFocus(Qt::TabFocusReason);
            FocusNavigator::scrollIntoView(node);
            settle();
            if (window.activeFocusItem() == node)
                return true;
        }
        const auto via = reachedBy.constFind(node);
        if (depth > 8 || via == reachedBy.cend() || !via->from || !restore(via->from, depth + 1))
            return false;
        QTest::keyClick(&window, via->press.key, via->press.modifiers);
        settle();
        return window.activeFocusItem() == node;
    };
    QList<QPointer<QQuickItem>> explored; // views may destroy what was explored
    const QPointer<QQuickItem> first = start;
    while (!queue.isEmpty() && seen.size() < options.maxNodes) {
        QPointer<QQuickItem> origin = queue.takeFirst();
        if (!origin)
            continue;
        // A control hidden or rebuilt before every key was tried from it (a
        // footer's retry while the request that a scroll made is under way)
        // is judged on the keys tried.
        qsizetype tried = 0;
        for (const Press &press : presses) {
            if (!origin || !restore(origin, 0))
                break; // it no longer takes the focus (a view rebuilt it)
            // A multi-line field is left from its first line up and its last down.
            if (origin->inherits("QQuickTextEdit") && (press.key == Qt::Key_Up || press.key == Qt::Key_Down))
                origin->setProperty("cursorPosition", press.key == Qt::Key_Up ? 0 : origin->property("length").toInt());
            QTest::keyClick(&window, press.key, press.modifiers);
            ++graph.presses;
            settle();
            QQuickItem *now = window.activeFocusItem();
            if (now && now != origin)
                ledFrom[now] << origin;
            if (now && !seen.contains(now)) {
                seen.insert(now, true);
                reachedBy.insert(now, Via{origin, press});
                queue << now;
            }
            if (options.afterPress)
                options.afterPress();
            ++tried;
        }
        if (origin && tried == presses.size())
            explored << origin;
    }
    graph.nodes = int(seen.size());

    QQuickItem *scope = options.scope ? options.scope : window.contentItem();
    QList<QQuickItem *> controls, pointerOnly;
    collectControls(scope, controls, pointerOnly);
    const auto ignored = [&](const QQuickItem *item) { return options.ignore.contains(item->objectName()); };
    for (QQuickItem *control : std::as_const(controls)) {
        if (ignored(control))
            continue;
        ++graph.controls;
        if (seen.contains(control))
            ++graph.reached;
        else
            graph.unreachable << describe(control);
    }
    for (QQuickItem *item : std::as_const(pointerOnly))
        if (!ignored(item))
            graph.pointerOnly << describe(item);

    // What leads back to the first control reached: walked backwards over
    // the presses made.
    QQuickItem *home = first && isControl(first) ? first.data() : nullptr;
    for (qsizetype i = 0; !home && i < explored.size(); ++i)
        if (explored[i] && isControl(explored[i]))
            home = explored[i];
    QHash<QQuickItem *, bool> leadsHome;
    if (home) {
        QList<QQuickItem *> back{home};
        leadsHome.insert(home, true);
        while (!back.isEmpty()) {
            QQuickItem *to = back.takeFirst();
            for (QQuickItem *from : ledFrom.value(to))
                if (!leadsHome.contains(from)) {
                    leadsHome.insert(from, true);
                    back << from;
                }
        }
    }
    for (QQuickItem *item : std::as_const(explored)) {
        if (!item || !isControl(item) || ignored(item) || !isAncestorOrSelf(scope, item) || leadsHome.contains(item))
            continue;
        // A lone control of its area has nowhere to go.
        QQuickItem *area = navigator.areaOf(item);
        const auto others = std::count_if(controls.cbegin(), controls.cend(), [&](const QQuickItem *c) {
            return c != item && isAncestorOrSelf(area, c);
        });
        if (others > 0)
            graph.traps << describe(item);
    }
    qInfo().noquote() << graph.report();
    return graph;
}

} // namespace lv::test
