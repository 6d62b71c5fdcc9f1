#pragma once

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

// The two helpers for QML.
class LvFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LvFormat(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString formatToman(qint64 amount) const { return lv::formatToman(amount); }
    Q_INVOKABLE QString errorMessage(const QVariant &error) const { return errorViewMessage(error); }
};

} // namespace lv
