#pragma once

#include "features/shell/shell_provider.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>

namespace lv {

// The shell's page host as a list model: one row per history entry, keyed by
// page id, so a page keeps its view (and its state) while pages are pushed or
// dropped around it. A dropped page stays a row marked "leaving" for
// exitDurationMs, long enough for its fade-out, and is removed afterwards.
class ShellPageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::ShellProvider *provider READ provider WRITE setProvider NOTIFY providerChanged)
    Q_PROPERTY(int exitDurationMs READ exitDurationMs WRITE setExitDurationMs NOTIFY exitDurationMsChanged)
    Q_PROPERTY(int count READ rowCountForViews NOTIFY countChanged)

public:
    enum Role { PageIdRole = Qt::UserRole + 1, PageRole, LeavingRole };

    explicit ShellPageModel(QObject *parent = nullptr);

    ShellProvider *provider() const { return m_provider; }
    void setProvider(ShellProvider *provider);
    int exitDurationMs() const { return m_exitDurationMs; }
    void setExitDurationMs(int ms);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int rowCountForViews() const { return int(m_rows.size()); }

    // Page ids in row order, leaving rows included (tests).
    QList<qint64> pageIds() const;
    QList<qint64> leavingIds() const;

Q_SIGNALS:
    void providerChanged();
    void exitDurationMsChanged();
    void countChanged();

private:
    struct Row
    {
        qint64 id;
        QVariantMap page;
        bool leaving = false;
    };

    void sync();
    void removeLeaving(qint64 id);
    qsizetype rowOf(qint64 id) const;

    QPointer<ShellProvider> m_provider;
    QMetaObject::Connection m_connection;
    QList<Row> m_rows;
    int m_exitDurationMs = 200;
};

} // namespace lv
