/*
 * Counts live objects by walking down from the application object and its windows, and logs the
 * totals as one line. Each timer tick gathers the roots anew and walks them with one shared set of
 * visited objects. No counts are kept between ticks, so growth shows only by comparing successive
 * lines.
 */
#include "main/object_census.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

Q_LOGGING_CATEGORY(lvCensus, "lv.census", QtWarningMsg)

namespace lv::census {

namespace {

void walk(QObject *object, QSet<QObject *> &seen, QMap<QString, int> &counts)
{
    if (!object || seen.contains(object))
        return;
    // Marked before going down, so an object that is both a QObject child and a child item is
    // counted once.
    seen.insert(object);
    // The outer group repeats, so stacked suffixes go in one match: "Card_QMLTYPE_12_QML_34"
    // becomes "Card".
    static const QRegularExpression generated(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    QString type = QString::fromLatin1(object->metaObject()->className());
    type.remove(generated);
    ++counts[type];
    for (QObject *child : object->children())
        walk(child, seen, counts);
    // Items made by views are often children of no object, only of their parent item.
    if (auto *item = qobject_cast<QQuickItem *>(object))
        for (QQuickItem *child : item->childItems())
            walk(child, seen, counts);
}

} // namespace

QMap<QString, int> countByType(const QList<QObject *> &roots)
{
    QSet<QObject *> seen;
    QMap<QString, int> counts;
    for (QObject *root : roots)
        walk(root, seen, counts);
    return counts;
}

QString line(const QMap<QString, int> &counts)
{
    int total = 0;
    QStringList parts;
    // QMap iterates in key order: two Card and three Row objects give "census total=5 Card=2
    // Row=3".
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        total += it.value();
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    }
    return QStringLiteral("census total=%1 %2").arg(total).arg(parts.join(QLatin1Char(' ')));
}

void install()
{
    if (!lvCensus().isDebugEnabled())
        return;
    // As a child of the application object, the timer is itself counted in the census.
    auto *timer = new QTimer(qApp);
    timer->setInterval(2000);
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        QList<QObject *> roots{qApp};
        for (QWindow *window : QGuiApplication::allWindows()) {
            roots << window;
            if (auto *quick = qobject_cast<QQuickWindow *>(window))
                roots << quick->contentItem();
        }
        qCDebug(lvCensus).noquote() << line(countByType(roots));
    });
    timer->start();
}

} // namespace lv::census
