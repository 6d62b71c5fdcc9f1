#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <QVariantMap>

namespace lv {

// What the browsing views ask of their view models from QML.
class BrowseViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit BrowseViews(QObject *parent = nullptr) : QObject(parent) { }

    // The search filters a tile without a topic opens (its archive's, else its
    // id under the row's taxonomy key); empty for anything but a TaxonomyItem.
    Q_INVOKABLE static QVariantMap tileFilters(const QVariant &tile, const QString &rowTaxonomy);
    // A rating as the cards and the hero write it: "8.0", "7.25".
    Q_INVOKABLE static QString shortestReal(double value);
    // Runs a banner's action (an ImageSlideItem); a web address goes to
    // `confirmUrl` instead of the browser.
    Q_INVOKABLE static void openSlide(const QVariant &slide, const QJSValue &confirmUrl);
};

} // namespace lv
