#pragma once

#include "models/item_list_model.h"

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
// the profile state, one row each, in its order. A new list changes only the
// rows that differ, so a refresh keeps the focus and the scroll position.
class ProfileSessionModel : public ItemListModel<QVariantMap>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ProfileProvider")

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

    // Removes the rows for which `drop` is true.
    template<typename F>
    void removeWhere(F drop)
    {
        for (int i = count() - 1; i >= 0; --i)
            if (drop(items().at(i)))
                removeAt(i);
    }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace lv
