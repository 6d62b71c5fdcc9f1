# Every tst_*.cpp in a tests/ folder is one CTest test. The folder's tests are
# one executable (built as a unity build, see cmake/LvBuildSpeed.cmake), whose
# first argument names the test to run (cmake/test_runner.cpp); a custom
# target of the test's name builds it. ALONE names files that compile on their
# own, outside the unity batches: their file-local helpers describe the same
# types as another file's, each in its own way.
function(lv_add_tests dir)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;ALONE" ${ARGN})
  if(NOT LV_BUILD_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${dir}/tst_*.cpp")
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${dir}")
  string(MAKE_C_IDENTIFIER "${folder}" exe)
  add_executable(${exe} ${tests} "${CMAKE_SOURCE_DIR}/cmake/test_runner.cpp")
  set_source_files_properties("${CMAKE_SOURCE_DIR}/cmake/test_runner.cpp"
    TARGET_DIRECTORY ${exe} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  foreach(file IN LISTS ARG_ALONE)
    set_source_files_properties("${dir}/${file}" TARGET_DIRECTORY ${exe}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  target_link_libraries(${exe} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${exe} PRIVATE "${dir}" ${ARG_INCLUDES} "${CMAKE_SOURCE_DIR}/cmake")
  # The tests' own code needs no full optimisation, and compiles a fifth
  # quicker without it; the libraries under test keep the build's level.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    target_compile_options(${exe} PRIVATE -O1)
  endif()
  # Every file sees the runner's header first, which turns its main into an
  # entry of the runner; the precompiled header is how it comes first.
  target_precompile_headers(${exe} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/test_runner.h")
  set_property(GLOBAL APPEND PROPERTY LV_TEST_EXECUTABLES ${exe})
  foreach(src IN LISTS tests)
    get_filename_component(name "${src}" NAME_WE)
    add_test(NAME ${name} COMMAND ${exe} ${name})
    add_custom_target(${name})
    add_dependencies(${name} ${exe})
    set_property(GLOBAL PROPERTY LV_TEST_EXECUTABLE_${name} ${exe})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LV_OPENSSL=openssl")
  endforeach()
endfunction()

# The executable that holds a test, for the settings of its own it needs
# (definitions, dependencies); empty when tests are not built.
function(lv_test_executable test out)
  get_property(exe GLOBAL PROPERTY LV_TEST_EXECUTABLE_${test})
  set(${out} "${exe}" PARENT_SCOPE)
endfunction()

# Tests that run the real app, each against a test service on a port of its
# own. They take turns in LV_APP_LANES lanes: each copy of the app with its
# software renderer and video wants about two cores, and a starved one misses
# its real-time waits. Together they are the longest chain of the run, so they
# start first: CTest starts the costliest tests first when it has no times of
# its own yet.
set(LV_APP_LANES 1 CACHE STRING "How many tests that run the real app may run at once")
function(lv_runs_the_app test)
  get_property(count GLOBAL PROPERTY LV_APP_TESTS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR lane "${count} % ${LV_APP_LANES}")
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY LV_APP_TESTS ${count})
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK lv_app_lane_${lane} COST 1000)
endfunction()
