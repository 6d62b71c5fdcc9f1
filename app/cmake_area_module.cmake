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
  set_property(GLOBAL APPEND PROPERTY LV_AREA_MODULES ${target} ${target}plugin)
endfunction()
