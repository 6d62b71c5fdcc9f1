# One static QML module per subsystem's screens: lv_add_area_module(target URI
# QML files... SOURCES files...), paths relative to app/features. A file's
# place in the module drops the "features/" folder: qrc:/<URI path>/auth/X.qml.
function(lv_add_area_module target uri)
  cmake_parse_arguments(ARG "" "" "QML;SOURCES" ${ARGN})
  set(qml "")
  foreach(file IN LISTS ARG_QML)
    set(path features/${file})
    set_source_files_properties(${path} PROPERTIES QT_RESOURCE_ALIAS ${file})
    file(READ "${CMAKE_CURRENT_SOURCE_DIR}/${path}" qml_text)
    if(qml_text MATCHES "pragma Singleton")
      set_source_files_properties(${path} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
    list(APPEND qml ${path})
  endforeach()
  set(cpp "")
  foreach(file IN LISTS ARG_SOURCES)
    list(APPEND cpp features/${file})
  endforeach()
  string(REPLACE "." "/" uri_path ${uri})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${uri}
    VERSION 1.0
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    QML_FILES ${qml}
    SOURCES ${cpp}
  )
  target_link_libraries(${target} PUBLIC lv_app)
  # The frame makes the areas' application-wide holders (GlobalProviders), so
  # the two static libraries need each other.
  target_link_libraries(lv_app PUBLIC ${target})
  # The QML type registrations include each registered header by its bare name.
  set(header_dirs "")
  foreach(file IN LISTS cpp)
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${file} DIRECTORY)
    list(APPEND header_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  target_include_directories(${target} PRIVATE ${header_dirs})
  set_property(GLOBAL APPEND PROPERTY LV_AREA_MODULES ${target} ${target}plugin)
  string(REPLACE "." "_" plugin ${uri})
  set_property(GLOBAL APPEND PROPERTY LV_AREA_PLUGINS ${plugin}Plugin)
endfunction()

# One import line per area module, for the programs that link them all.
function(lv_write_area_plugin_imports file)
  get_property(plugins GLOBAL PROPERTY LV_AREA_PLUGINS)
  set(text "#pragma once\n// Generated: the area modules' static QML plugins.\n#define LV_AREA_QML_PLUGINS(X)")
  foreach(plugin IN LISTS plugins)
    string(APPEND text " X(${plugin})")
  endforeach()
  string(APPEND text "\n")
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
endfunction()
