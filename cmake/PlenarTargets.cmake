# The shared test data; a checkout that does not sit beside shared/
# names it with -DPLENAR_SHARED_DIR=<path>, or a run with the environment's PLENAR_SHARED_DIR.
set(PLENAR_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH "The folder of the shared test data")

# plenar_label_shared_data(<test> <files...>) : labels the test "shared_data" when one of its
# files reads the shared data, so that CI can run those tests again without it.
function(plenar_label_shared_data test)
  foreach(file ${ARGN})
    file(STRINGS ${file} uses REGEX "SharedData\\.h|ODFSchemaCheck\\.h|require_shared_data" LIMIT_COUNT 1)
    if(uses)
      set_property(TEST ${test} APPEND PROPERTY LABELS shared_data)
      return()
    endif()
  endforeach()
endfunction()

# plenar_add_tests(<name> LIBS <libs...> [SOURCES <extra sources>] [DIR <folder>] [OWN_MAIN])
# Builds every *.cpp of the calling folder's tests/ (and the extra sources, such as a .qrc)
# into one GoogleTest program. It runs under the shared QApplication main unless OWN_MAIN
# says that its sources bring their own.
function(plenar_add_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "DIR" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${name} ${test_sources} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE PlenarTestMain)
    plenar_precompile(${name} widgets gtest)
  endif()
  target_compile_definitions(${name} PRIVATE
    PLENAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PLENAR_SHARED_DIR="${PLENAR_SHARED_DIR}")
  # One test entry per program: a process per case would spend most of the run starting up.
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  plenar_label_shared_data(${name} ${test_sources})
endfunction()

# plenar_add_library(<name> <folder>...) : a shared library from every *.cpp of the given folders.
function(plenar_collect_sources out)
  set(all "")
  foreach(dir ${ARGN})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND all ${s})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# plenar_use_program_allocator(<executable>) : a program's heap from mimalloc in large pages,
# where mimalloc is installed. Sanitizer builds keep their own allocator.
function(plenar_use_program_allocator target)
  if(PLENAR_SANITIZE OR PLENAR_TSAN OR NOT TARGET mimalloc)
    return()
  endif()
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/allocator/LargePages.cpp)
  # Found before the C library, its malloc stands in for every library of the process.
  target_link_libraries(${target} PRIVATE mimalloc)
endfunction()

# plenar_precompile(<target> <level>...) : precompiles the Qt, standard-library and
# GoogleTest headers that most of the target's sources include (levels: core, gui, widgets,
# gtest), parsed once per target instead of once per source. Only headers from outside the
# project: ours stay lean, and every source still includes what it uses. Off by default, so
# that a build without it shows a source or header that compiles only thanks to them, and a
# tree spares their 2.4 GB; scripts/test.sh, which CI and a fresh clone run from a cold
# compiler cache, turns it on.
option(PLENAR_PCH "Precompile the common Qt, standard and GoogleTest headers" OFF)
function(plenar_precompile target)
  if(NOT PLENAR_PCH OR NOT TARGET ${target})
    return()
  endif()
  set(headers <algorithm> <functional> <map> <memory> <optional> <vector>
              <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QPointer> <QSet>
              <QString> <QStringList> <QVariant>)
  foreach(level ${ARGN})
    if(level STREQUAL "gui")
      list(APPEND headers <QColor> <QFont> <QImage> <QPainter>)
    elseif(level STREQUAL "widgets")
      list(APPEND headers <QColor> <QFont> <QImage> <QPainter> <QAction> <QApplication> <QWidget>)
    elseif(level STREQUAL "gtest")
      list(APPEND headers <QTemporaryDir> <gtest/gtest.h>)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
