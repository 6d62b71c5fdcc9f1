#pragma once

#include "models/title_card_models.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

namespace lv {

// The cards of a catalogue listing as the grid draws them. Pages are appended
// with row insertions; a new first page replaces the rows by removal and
// insertion, never by a reset.
class CatalogCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its feed")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        CardIdRole = Qt::UserRole + 1,
        TypeRole,
        TitleRole,
        PosterRole,
        YearRole,
        ImdbRole,
        IsFreeRole,
        ItemRole, // the PostItem the poster card draws
    };

    explicit CatalogCardModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_cards.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_cards.size()); }

    const QList<ContentCard> &cards() const { return m_cards; }
    void replace(const QList<ContentCard> &cards);
    void append(const QList<ContentCard> &cards);
    void clear() { replace({}); }
    // The free badge is hidden while the listing is free-only.
    void setHideFree(bool hide);

Q_SIGNALS:
    void countChanged();

private:
    QList<ContentCard> m_cards;
    bool m_hideFree = false;
};

} // namespace lv
