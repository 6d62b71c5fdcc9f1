#pragma once

#include "support/cut_text.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

namespace lv {

// A whole toman amount with "," between groups of three digits ("1,234,567");
// no currency word: callers append " تومان" where they need it.
QString formatToman(qint64 amount);

// The message of the error view: technical or Latin-script texts become the
// server-unreachable sentence, a Persian text stays, anything else (absent,
// empty, not a text) becomes the connection sentence.
QString errorViewMessage(const QVariant &error);

// Text from the service is cut (cutText) before a view lays it out: a label
// shows only what fits its box, but laying out a text costs its whole length,
// so a text far beyond any real length would widen layouts and take memory
// before the label's elide or line limit ever cut it. The limits for a label
// of one line and for one that wraps within a few lines: both far beyond what
// any such label can show.
inline constexpr qsizetype kLineTextMax = 512;
inline constexpr qsizetype kBlockTextMax = 4096;

// The helpers for QML.
class LvFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LvFormat(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString formatToman(qint64 amount) const { return lv::formatToman(amount); }
    Q_INVOKABLE QString errorMessage(const QVariant &error) const { return errorViewMessage(error); }
    // Service text for a one-line label, and for a label of a few lines.
    Q_INVOKABLE QString line(const QString &text) const { return cutText(text, kLineTextMax); }
    Q_INVOKABLE QString block(const QString &text) const { return cutText(text, kBlockTextMax); }
};

} // namespace lv
