# Build speed: precompiled Qt and QCoro headers. Each library precompiles its
# own set; the test executables of one folder share one precompiled header
# (the first test makes it, the others reuse it), so each test compiles only
# its own file.

set(LV_PCH_STD <functional> <memory> <optional> <utility> <vector>)
set(LV_PCH_CORE ${LV_PCH_STD}
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QHash> <QtCore/QJsonArray>
  <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QList> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QString> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QVariant>)
set(LV_PCH_NETWORK <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply>
  <QtNetwork/QNetworkRequest> <QtNetwork/QSslConfiguration>)
set(LV_PCH_QCORO <QCoroTask> <QCoroSignal> <QCoroNetworkReply> <QCoroTimer>)
set(LV_PCH_QUICK <QtGui/QGuiApplication> <QtGui/QImage> <QtQml/QQmlEngine> <QtQml/QQmlContext>
  <QtQuick/QQuickItem> <QtQuick/QQuickWindow>)
set(LV_PCH_TEST <QtTest/QTest> <QtTest/QSignalSpy>)

# The headers a target can see, chosen by what it links.
function(lv_pch_headers target out)
  get_target_property(libs ${target} LINK_LIBRARIES)
  set(links_core OFF)
  set(links_network OFF)
  set(links_quick OFF)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^(service_core|lv_app|player)$")
      set(links_core ON)
    endif()
    if(lib MATCHES "^(lv_test_service_lib|Qt6::Network)$")
      set(links_network ON)
    endif()
    if(lib MATCHES "^(lv_app|player|ui_kit|Qt6::Quick|Qt6::QuickTest)$")
      set(links_quick ON)
    endif()
  endforeach()
  set(headers ${LV_PCH_CORE})
  if(links_core)
    list(APPEND headers ${LV_PCH_NETWORK} ${LV_PCH_QCORO})
  elseif(links_network)
    list(APPEND headers ${LV_PCH_NETWORK})
  endif()
  if(links_quick)
    list(APPEND headers ${LV_PCH_QUICK})
  endif()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

function(lv_precompile_library target)
  if(NOT TARGET ${target})
    return()
  endif()
  lv_pch_headers(${target} headers)
  if(target STREQUAL "service_core")
    # The core links QCoro itself.
    list(APPEND headers ${LV_PCH_NETWORK} ${LV_PCH_QCORO})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Tests: one precompiled header per tests/ folder.
function(lv_precompile_tests)
  get_property(groups GLOBAL PROPERTY LV_TEST_GROUPS)
  foreach(group IN LISTS groups)
    get_property(tests GLOBAL PROPERTY LV_TEST_GROUP_${group})
    # GCC refuses a precompiled header made with a macro the user lacks, so
    # the one that makes it has no definitions of its own.
    set(first "")
    foreach(test IN LISTS tests)
      get_target_property(defines ${test} COMPILE_DEFINITIONS)
      if(NOT defines)
        set(first ${test})
        break()
      endif()
    endforeach()
    if(NOT first)
      continue()
    endif()
    lv_pch_headers(${first} headers)
    target_precompile_headers(${first} PRIVATE ${headers} ${LV_PCH_TEST})
    list(REMOVE_ITEM tests ${first})
    foreach(test IN LISTS tests)
      target_precompile_headers(${test} REUSE_FROM ${first})
    endforeach()
  endforeach()
endfunction()

function(lv_speed_up_build)
  foreach(lib IN ITEMS service_core lv_test_service_lib player ui_kit lv_app)
    lv_precompile_library(${lib})
  endforeach()
  lv_precompile_tests()
endfunction()
