# Build speed. Most of a file's compile time goes to the headers and the
# templates they instantiate, so:
# - the libraries are unity builds: a batch of their files, QML caches
#   included, compiles as one, and shares that work;
# - each library precompiles the Qt and QCoro headers it sees; the frame
#   and its area modules, which see the same, share one;
# - the tests of one folder are one executable, a unity build like the
#   libraries; the test executables of one build folder share one
#   precompiled header;
# - links go through lld (or gold), several times quicker than ld.bfd on
#   executables that take in the static QML modules.

option(LV_PRECOMPILE_HEADERS "Precompile the Qt and QCoro headers" ON)
option(LV_UNITY_BUILD "Compile the libraries' and tests' files in batches" ON)
set(LV_UNITY_BATCH 16 CACHE STRING "Files per batch of a unity build")

# The linker: called at the top, before any target.
macro(lv_choose_linker)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" LV_HAS_LLD)
  if(LV_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX "-fuse-ld=gold" LV_HAS_GOLD)
    if(LV_HAS_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endmacro()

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
    if(lib MATCHES "^(service_core|lv_app|player|QCoro6::Core)$")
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

function(lv_unity_build target)
  if(LV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LV_UNITY_BATCH})
  endif()
endfunction()

# The precompiled header of the libraries that compile with what `base` gives
# its users, made by a target of its own: made by one of those libraries, it
# would make static libraries that link each other wait on each other.
function(lv_users_pch base out)
  set(maker ${base}_users_pch)
  if(NOT TARGET ${maker})
    set(source "${CMAKE_BINARY_DIR}/pch/${maker}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Only makes the precompiled header.\n")
    add_library(${maker} OBJECT "${source}")
    set_target_properties(${maker} PROPERTIES AUTOMOC OFF)
    # Usage requirements read this way are transitive and add no dependency.
    target_compile_definitions(${maker} PRIVATE $<TARGET_PROPERTY:${base},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${maker} PRIVATE $<TARGET_PROPERTY:${base},INTERFACE_COMPILE_OPTIONS>)
    target_include_directories(${maker} SYSTEM PRIVATE $<TARGET_PROPERTY:${base},INTERFACE_INCLUDE_DIRECTORIES>)
    lv_pch_headers(${base} headers)
    target_precompile_headers(${maker} PRIVATE ${headers})
  endif()
  set(${out} ${maker} PARENT_SCOPE)
endfunction()

# A library: its precompiled headers and its unity build, as the options say.
# With PCH_OF base, it takes the precompiled header of base's users; GCC takes
# it as long as the library's own definitions are not in those headers.
function(lv_speed_up_library target)
  cmake_parse_arguments(ARG "" "PCH_OF" "" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  if(LV_PRECOMPILE_HEADERS AND ARG_PCH_OF)
    lv_users_pch(${ARG_PCH_OF} maker)
    target_precompile_headers(${target} REUSE_FROM ${maker})
  elseif(LV_PRECOMPILE_HEADERS)
    lv_pch_headers(${target} headers)
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
  lv_unity_build(${target})
endfunction()

# Tests: a folder's executable is a unity build of its tests. Executables of
# one build folder that see the same headers share one precompiled header;
# GCC refuses a precompiled header made with a macro its user lacks, so the
# one that makes it has no definitions of its own. A folder of one test makes
# none: it would cost more than it saves.
function(lv_speed_up_tests)
  get_property(exes GLOBAL PROPERTY LV_TEST_EXECUTABLES)
  foreach(exe IN LISTS exes)
    lv_unity_build(${exe})
    if(LV_UNITY_BUILD)
      # In a batch a test file is no longer the main file, so GCC takes its
      # file-local types for a header's and warns where a test's own type
      # holds them; the tests' files are never headers.
      target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
    endif()
    # The tests include their own moc output, which leaves the generated moc
    # file empty: loading the header there would cost more than the file.
    get_target_property(bin ${exe} BINARY_DIR)
    set_source_files_properties("${bin}/${exe}_autogen/mocs_compilation.cpp"
      TARGET_DIRECTORY ${exe} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
  if(NOT LV_PRECOMPILE_HEADERS)
    return()
  endif()
  set(shared "")
  foreach(exe IN LISTS exes)
    get_target_property(sources ${exe} SOURCES)
    list(LENGTH sources count)
    if(count LESS 3) # one test and the runner
      continue()
    endif()
    lv_pch_headers(${exe} headers_${exe})
    get_target_property(dir ${exe} SOURCE_DIR)
    string(MD5 key_${exe} "${dir};${headers_${exe}}")
    list(APPEND shared ${exe})
    get_target_property(defines ${exe} COMPILE_DEFINITIONS)
    if(NOT defines AND NOT DEFINED maker_${key_${exe}})
      set(maker_${key_${exe}} ${exe})
    endif()
  endforeach()
  foreach(exe IN LISTS shared)
    set(maker "${maker_${key_${exe}}}")
    if(maker AND NOT maker STREQUAL exe)
      # The runner's header comes with the maker's.
      set_property(TARGET ${exe} PROPERTY PRECOMPILE_HEADERS)
      target_precompile_headers(${exe} REUSE_FROM ${maker})
    else()
      target_precompile_headers(${exe} PRIVATE ${headers_${exe}} ${LV_PCH_TEST})
    endif()
  endforeach()
endfunction()

function(lv_speed_up_build)
  get_property(areas GLOBAL PROPERTY LV_AREA_MODULES)
  # An area's plugin target holds only its generated plugin file.
  list(FILTER areas EXCLUDE REGEX "plugin$")
  foreach(lib IN ITEMS service_core lv_test_service_lib player ui_kit)
    lv_speed_up_library(${lib})
  endforeach()
  # The frame and the area modules all compile with what the frame gives.
  foreach(lib IN ITEMS lv_app ${areas})
    lv_speed_up_library(${lib} PCH_OF lv_app)
  endforeach()
  lv_speed_up_tests()
endfunction()
