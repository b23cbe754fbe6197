# A static library from the sources of the given folders (relative to the current source dir).
function(ostrel_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;SOURCES;LIBS" ${ARGN})
  set(srcs ${ARG_SOURCES})
  foreach(d IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  add_library(${name} STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# One test executable from every *.cpp of a folder under tests/. NO_GTEST_MAIN: the folder brings
# its own main() (e.g. to run a Qt application object around the tests).
function(ostrel_test name dir)
  cmake_parse_arguments(ARG "GUI_MAIN;WIDGETS_MAIN" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(ARG_GUI_MAIN)
    # Runs the tests inside a GUI application object (fonts, cross-thread messages).
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/common/GuiTestMain.cpp)
  elseif(ARG_WIDGETS_MAIN)
    # Runs the tests inside a widgets application object (windows, dialogs, menus).
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/common/WidgetsTestMain.cpp)
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(ARG_WIDGETS_MAIN)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  endif()
  if(NOT ARG_GUI_MAIN AND NOT ARG_WIDGETS_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_LIST ${name}_TESTS
    DISCOVERY_TIMEOUT 60)
  # Qt's own settings (the file dialog's columns and history) go to the build tree, not the user's.
  set(environment
      "QT_QPA_PLATFORM=offscreen;OSTREL_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/config")
  if(OSTREL_SANITIZE)
    # The leak checker passes over what system libraries keep for the process's lifetime.
    set(environment "${environment};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  endif()
  if(OSTREL_TSAN)
    # The first report ends the test and fails it; the suppressions cover libraries built without
    # the sanitizer.
    set(environment
        "${environment};TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp halt_on_error=1")
  endif()
  # The environment and the time limit (OSTREL_TEST_TIMEOUT) are set on the discovered tests by a
  # script read after their list: given to the discovery as a property, a list of several variables
  # reaches each test as its first entry only.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
       "foreach(test IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT [==[${environment}]==] TIMEOUT ${OSTREL_TEST_TIMEOUT})\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
