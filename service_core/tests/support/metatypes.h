#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// Table columns the tests of several files share.
Q_DECLARE_METATYPE(std::optional<QString>)
