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
  # The shared precompiled header of the tests at its level (tests/support/CMakeLists.txt).
  if(MERAVOX_PCH)
    meravox_links_to(session ${T_NAME} MeravoxAppCore)
    if(session)
      target_precompile_headers(${T_NAME} REUSE_FROM MeravoxAppCoreTestPch)
    else()
      target_precompile_headers(${T_NAME} REUSE_FROM MeravoxKitTestPch)
    endif()
  endif()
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

# The targets defined in DIR and below, into OUT.
function(meravox_targets_below out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    meravox_targets_below(below ${subdir})
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# AUTOMOC costs a target a scan of its sources, a compiler run for moc's predefined macros and one
# more file to compile, even when there is nothing to moc. It stays on only for the targets whose
# sources (or the headers beside them) declare a Q_OBJECT, Q_GADGET or Q_NAMESPACE; called once all
# targets exist. A target's first Q_OBJECT therefore takes a new configure (cmake build), which a
# new file does anyway.
function(meravox_automoc_where_needed)
  meravox_targets_below(targets ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(needed FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
      set(candidates ${path})
      if(path MATCHES "\\.(cpp|cxx|cc)$")
        string(REGEX REPLACE "\\.[a-z]+$" ".h" header ${path})
        list(APPEND candidates ${header})
      endif()
      foreach(file IN LISTS candidates)
        if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
          file(STRINGS ${file} declarations REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(declarations)
            set(needed TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()

# Precompiled headers: the Qt, QCoro and standard headers most files include, parsed once per
# library instead of once per file. `core` for everything, `network` adds QtNetwork, `widgets`
# QtGui and QtWidgets. Only third-party headers: ours change too often to pay.
set(MERAVOX_PCH_core
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QList> <QObject> <QPointer> <QRegularExpression> <QString>
  <QStringList> <QTimer> <QUrl> <QVariant> <QCoroTask>
  <algorithm> <chrono> <functional> <memory> <optional> <span> <utility> <vector>)
set(MERAVOX_PCH_network <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest> <QCoroNetworkReply>)
set(MERAVOX_PCH_widgets
  <QApplication> <QBoxLayout> <QEvent> <QGuiApplication> <QImage> <QLabel> <QPainter> <QPushButton>
  <QWidget>)

# meravox_precompile_headers(<target> <sets...>)
function(meravox_precompile_headers target)
  if(NOT MERAVOX_PCH)
    return()
  endif()
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${MERAVOX_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Whether TARGET links LIB, directly or through the project's own libraries (Meravox*).
function(meravox_links_to out target lib)
  set(found FALSE)
  set(queue ${target})
  set(seen)
  while(queue AND NOT found)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link STREQUAL lib)
        set(found TRUE)
      elseif(link MATCHES "^Meravox")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
