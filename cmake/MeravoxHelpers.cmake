# Adds every existing subdirectory of DIR that has a CMakeLists.txt, so module folders
# can be added without touching their parent's list.
function(meravox_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# meravox_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI] [LABELS <labels...>])
# One GoogleTest executable per module folder, run through CTest. Every test process
# gets its own temporary HOME and XDG folders from the shared test main.
function(meravox_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} MeravoxTestSupport GTest::gtest GTest::gmock)
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE MeravoxTestMainGui)
  else()
    target_link_libraries(${T_NAME} PRIVATE MeravoxTestMain)
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${T_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               LABELS "${T_LABELS}")
endfunction()

# Module folders add sources to TARGET from their own CMakeLists.txt, which AUTOMOC's dependency
# tracking does not see: a new Q_OBJECT header would never be moc'ed in an incremental build. Every
# configure therefore drops the autogen stamp, so the next build rescans (it only re-runs moc where
# a header changed).
function(meravox_autogen_follows_modules target)
  file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
endfunction()

# meravox_include_root(<out-var> <name> <prefix> <folders...>)
# Makes an include root under the build tree in which <prefix>/<folder> links to the source folder
# <prefix>/<folder>, and only those. A library that adds it includes "kit/audio/X.h" or
# "app/core/X.h" and cannot reach folders it must not depend on.
function(meravox_include_root out name prefix)
  set(dir ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${dir}/${prefix})
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${dir}/${prefix}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${prefix}/${folder} ${dir}/${prefix}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()
