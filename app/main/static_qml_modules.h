#pragma once

// The application's static QML modules; included once by each program.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LumivorPlugin)
Q_IMPORT_QML_PLUGIN(Lumivor_UiKitPlugin)
Q_IMPORT_QML_PLUGIN(Lumivor_PlayerPlugin)
#include "lv_area_plugins.h"
