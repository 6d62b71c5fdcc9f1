# Every tst_*.cpp in a tests/ folder is one Qt Test executable and one CTest test.
function(lv_add_tests dir)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES" ${ARGN})
  if(NOT LV_BUILD_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${dir}/tst_*.cpp")
  # The folder's tests share one precompiled header (cmake/LvBuildSpeed.cmake).
  string(MAKE_C_IDENTIFIER "${dir}" group)
  set_property(GLOBAL APPEND PROPERTY LV_TEST_GROUPS ${group})
  foreach(src IN LISTS tests)
    get_filename_component(name "${src}" NAME_WE)
    add_executable(${name} "${src}")
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE "${dir}" ${ARG_INCLUDES})
    # The tests' own code needs no full optimisation, and compiles a fifth
    # quicker without it; the libraries under test keep the build's level.
    if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
      target_compile_options(${name} PRIVATE -O1)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_property(GLOBAL APPEND PROPERTY LV_TEST_GROUP_${group} ${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LV_OPENSSL=openssl")
  endforeach()
endfunction()

# Tests that run the real app on its fixed API port take turns on it. Together
# they are the longest chain of the run, so they start first: CTest starts
# the costliest tests first when it has no times of its own yet.
function(lv_uses_app_port test)
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK lv_app_port COST 1000)
endfunction()
