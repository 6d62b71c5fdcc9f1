#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QVariantMap>

namespace lv {

// Which icon a session's platform gets: the first rule that matches the
// lower-cased platform text ("tv" before "android", so android_tv is a TV).
namespace SessionPlatform {
Q_NAMESPACE
QML_ELEMENT
enum Kind { Television, Android, Apple, Windows, Web, Device };
Q_ENUM_NS(Kind)

Kind of(const QString &platformText);
// The glyph the sessions list draws for a kind.
int glyph(Kind kind);
} // namespace SessionPlatform

// The signed-in sessions as the sessions screen lists them: the session maps of
// the profile state, one row each, in its order. Removing sessions removes rows.
class ProfileSessionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ProfileProvider")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        SessionIdRole = Qt::UserRole + 1,
        IsCurrentRole,
        IsOnlineRole,
        PlatformTextRole, // lower-cased, "unknown" when absent
        PlatformKindRole,
        PlatformGlyphRole,
        DeviceNameRole,   // empty when absent
        IpRole,           // empty when absent
        LastSeenRole,     // empty when absent
    };

    explicit ProfileSessionModel(QObject *parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    void replace(QList<QVariantMap> rows);
    // Removes the rows for which `drop` is true.
    template<typename F>
    void removeWhere(F drop)
    {
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (drop(m_rows.at(i))) {
                beginRemoveRows({}, i, i);
                m_rows.removeAt(i);
                endRemoveRows();
            }
        }
        Q_EMIT countChanged();
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};

} // namespace lv
