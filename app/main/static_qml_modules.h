#pragma once

// The application's static QML modules and its composition. A program
// registers them once, however many of its files include this (a folder's
// tests are one program).
#include "lv_area_plugins.h"
#include "main/composition.h"

#include <QtCore/qplugin.h>

#define LV_APP_QML_PLUGINS(X) X(LumivorPlugin) X(Lumivor_UiKitPlugin) X(Lumivor_PlayerPlugin) LV_AREA_QML_PLUGINS(X)

#define LV_DECLARE_STATIC_PLUGIN(PLUGIN) extern const QT_PREPEND_NAMESPACE(QStaticPlugin) qt_static_plugin_##PLUGIN();
LV_APP_QML_PLUGINS(LV_DECLARE_STATIC_PLUGIN)
#undef LV_DECLARE_STATIC_PLUGIN

#define LV_REGISTER_STATIC_PLUGIN(PLUGIN) qRegisterStaticPluginFunction(qt_static_plugin_##PLUGIN());
// An inline variable: one per program, so its initialiser runs once.
inline const bool lvStaticQmlModulesRegistered = [] {
    LV_APP_QML_PLUGINS(LV_REGISTER_STATIC_PLUGIN)
    lv::registerComposition();
    return true;
}();
#undef LV_REGISTER_STATIC_PLUGIN
