# Shared compile settings and helpers for every target of the build.

# Text inside the system is Windows-1252: accented literals in the UTF-8
# sources become single CP1252 bytes.
add_library(zt_flags INTERFACE)
target_compile_options(zt_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fexec-charset=CP1252>
  -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Wcast-align
  -Wno-missing-field-initializers -Wno-unused-parameter
  # In a batch every source but the first is an included file, so a type from
  # a source's own unnamed namespace used as a base (a test's fixture) reads
  # to GCC as a header's fault.
  $<$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>:-Wno-subobject-linkage>)
target_include_directories(zt_flags INTERFACE ${PROJECT_SOURCE_DIR})
# The build prints no warning. CI's build (CI=true, as CI services set it) or
# -DZT_WERROR=ON turns every warning into an error, so none comes back; a
# developer's build only warns and is not blocked.
option(ZT_WERROR "Warnings are errors" OFF)
set(ZT_SANITIZE "$ENV{ZT_SANITIZE}" CACHE STRING "Sanitizers for local runs, e.g. address,undefined")
# A sanitizer build is not the warning gate (the normal build is, for every
# source): its instrumented code makes GCC report faults that are not there.
if((ZT_WERROR OR "$ENV{CI}" STREQUAL "true") AND NOT ZT_SANITIZE)
  target_compile_options(zt_flags INTERFACE -Werror)
endif()

if(ZT_SANITIZE)
  set(zt_san -fsanitize=${ZT_SANITIZE})
  # The vptr check needs the type information of every polymorphic class it
  # meets, and Debian's SOCI does not export its own: every SOCI call would
  # fail to link.
  set(zt_san_teste)
  if(ZT_SANITIZE MATCHES "undefined")
    list(APPEND zt_san -fno-sanitize=vptr)
    # A test's own sources compare fields of the packed on-disk records
    # through gtest's assertions, which take their operands by reference:
    # that binding is all the alignment check finds there. The code under
    # test keeps the check.
    set(zt_san_teste $<$<BOOL:$<TARGET_PROPERTY:ZT_TESTE>>:-fno-sanitize=alignment>)
  endif()
  # The instrumented code defeats GCC's flow and value-range analysis: it
  # reports std::regex's std::function members as "may be used uninitialized"
  # inside the standard library, loop counters bounded by their loop as any
  # int (so an snprintf of one "may be truncated"), and a memcpy at a
  # constant offset into a whole record as out of its bounds. Those reports
  # are silenced here only; the normal build keeps them for every source.
  target_compile_options(zt_flags INTERFACE ${zt_san} ${zt_san_teste} -fno-omit-frame-pointer
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized -Wno-format-truncation -Wno-array-bounds>)
  target_link_options(zt_flags INTERFACE ${zt_san})
endif()

# A test program's own code is compiled unoptimised (see zt_test).
set(ZT_TESTE_OTIMIZACAO -O0)

# zt_cabecalhos_de_teste(<target> [LIBS ...] [HEADERS ...]): once per build, a
# target whose precompiled header (gtest, gmock, the standard headers the
# tests use most and HEADERS) every test with the same compile flags reuses.
# A test whose flags differ fails its CI build (-Winvalid-pch with -Werror)
# instead of silently parsing the headers again.
function(zt_cabecalhos_de_teste alvo)
  if(TARGET ${alvo})
    return()
  endif()
  cmake_parse_arguments(C "" "" "LIBS;HEADERS" ${ARGN})
  set(fonte ${CMAKE_BINARY_DIR}/pch/${alvo}.cpp)
  if(NOT EXISTS ${fonte})
    file(WRITE ${fonte} "// Only the precompiled header of this target is used.\n")
  endif()
  add_library(${alvo} OBJECT ${fonte})
  target_link_libraries(${alvo} PRIVATE ${C_LIBS} zt_flags GTest::gmock)
  target_compile_options(${alvo} PRIVATE $<$<CONFIG:RelWithDebInfo>:${ZT_TESTE_OTIMIZACAO}>)
  set_target_properties(${alvo} PROPERTIES ZT_TESTE ON)
  target_precompile_headers(${alvo} PRIVATE
    <gmock/gmock.h> <gtest/gtest.h> <algorithm> <chrono> <cstdio> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <set> <sstream> <string> <thread> <vector> ${C_HEADERS})
endfunction()

# zt_test(<name> SOURCES ... LIBS ... [QT] [SERIAL])
# One test executable per folder; CTest learns its cases at test time.
# SERIAL: its cases run alone, never beside other tests (cases whose
# processes answer each other within real time limits).
function(zt_test name)
  cmake_parse_arguments(T "QT;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE zt_testing_qt_main)
  else()
    target_link_libraries(${name} PRIVATE zt_testing_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} zt_testing zt_flags GTest::gmock)
  # A test's own code is orchestration: unoptimised, with the shared headers
  # below, it compiles in about a fifth less CPU time than at -O1 (figures in
  # docs/desenvolvimento.md); the code under test keeps the build's
  # optimisation.
  # -fPIC as Qt's headers ask, for every test: a header precompiled -fPIC is
  # refused by a -fPIE compile, and a test without the QT flag may still
  # link a Qt library.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:${ZT_TESTE_OTIMIZACAO}> -fPIC)
  # The test library's headers, parsed once per build instead of once per
  # batch, one copy for the Qt tests (their defines and headers) and one for
  # the others.
  if(T_QT)
    zt_cabecalhos_de_teste(zt_pch_teste_qt LIBS Qt6::Widgets Qt6::Test HEADERS <QApplication> <QDialog>
      <QLabel> <QLineEdit> <QPushButton> <QTest> <QTimer> <QTreeWidget> <QWidget>)
    target_precompile_headers(${name} REUSE_FROM zt_pch_teste_qt)
  else()
    zt_cabecalhos_de_teste(zt_pch_teste)
    target_precompile_headers(${name} REUSE_FROM zt_pch_teste)
  endif()
  set_target_properties(${name} PROPERTIES ZT_TESTE ON)
  set(serial)
  if(T_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Listing runs each executable before its tests; under the sanitizers or
    # on a loaded machine its start takes longer than the default 5 s.
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${ZT_OUT}
    # One value per property: gtest_discover_tests flattens a list value, which
    # shifted every later name and value (RUN_SERIAL was lost). Tests find the
    # build's bin folder from their own program's place.
    PROPERTIES ENVIRONMENT "ZT_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${serial})
endfunction()

# zt_fora_do_lote(<source>...): sources compiled each on its own in the unity
# build, because in one batch with the sources before them they would not
# compile (a name of their unnamed namespace another source of the target
# defines too). Called in the folder that declares the target.
function(zt_fora_do_lote)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# zt_tempo_limite(<test case> <seconds>): a case's own time limit, for one
# whose measured time on a loaded machine comes near the limit ctest's
# --timeout gives every case without one. Set once the cases are known: an
# include file read after the one gtest_discover_tests adds (call it after
# zt_test, in the same folder).
function(zt_tempo_limite caso segundos)
  string(MAKE_C_IDENTIFIER "${caso}" id)
  set(arquivo ${CMAKE_CURRENT_BINARY_DIR}/tempo_limite_${id}.cmake)
  file(WRITE ${arquivo} "set_tests_properties([==[${caso}]==] PROPERTIES TIMEOUT ${segundos})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${arquivo})
endfunction()

# zt_folder_sources(<out-var> <folder>): the folder's .cpp files that are
# neither tests (*_test.cpp) nor Qt windows (*Qt.cpp, kept in a GUI library).
function(zt_folder_sources out dir)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(result)
  foreach(f ${all})
    if(NOT f MATCHES "_test\\.cpp$" AND NOT f MATCHES "Qt\\.cpp$")
      list(APPEND result ${f})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# zt_folder_tests(<out-var> <folder>): the folder's *_test.cpp files.
function(zt_folder_tests out dir)
  file(GLOB t CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  set(${out} ${t} PARENT_SCOPE)
endfunction()

# Every target declared under `dir` and its subfolders.
function(zt_alvos_da_pasta dir out)
  get_property(alvos DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subpastas DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subpastas})
    zt_alvos_da_pasta(${sub} de_sub)
    list(APPEND alvos ${de_sub})
  endforeach()
  set(${out} ${alvos} PARENT_SCOPE)
endfunction()

# zt_verifica_ligacoes(): called once, after every folder: each static
# library is linked whole (--whole-archive) with only its declared libraries
# into zt_ligacao_<name>, a shared library that refuses undefined symbols.
function(zt_verifica_ligacoes)
  zt_alvos_da_pasta(${PROJECT_SOURCE_DIR} alvos)
  foreach(alvo ${alvos})
    get_target_property(tipo ${alvo} TYPE)
    if(NOT tipo STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    set(verifica zt_ligacao_${alvo})
    # A source of its own (no source is compiled into two targets).
    set(vazio ${CMAKE_BINARY_DIR}/ligacao/${alvo}.cpp)
    if(NOT EXISTS ${vazio})
      file(WRITE ${vazio} "// ${alvo}'s objects, linked whole, are the whole of this library.\n")
    endif()
    add_library(${verifica} SHARED ${vazio})
    set_target_properties(${verifica} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/ligacao)
    target_link_options(${verifica} PRIVATE
      "SHELL:-Wl,--whole-archive $<TARGET_FILE:${alvo}> -Wl,--no-whole-archive")
    target_link_libraries(${verifica} PRIVATE ${alvo})
  endforeach()
endfunction()

# zt_escreve_bibliotecas(<file>): called once, after every folder: one line per
# library of the tree for the layering check (platform/testing/layers),
#   <name>|<type>|<folder>|<sources;...>|<libraries it links;...>
function(zt_escreve_bibliotecas arquivo)
  zt_alvos_da_pasta(${PROJECT_SOURCE_DIR} alvos)
  set(linhas)
  foreach(alvo ${alvos})
    get_target_property(tipo ${alvo} TYPE)
    if(NOT tipo MATCHES "^(STATIC|SHARED|MODULE|INTERFACE)_LIBRARY$")
      continue()
    endif()
    get_target_property(pasta ${alvo} SOURCE_DIR)
    if(tipo STREQUAL "INTERFACE_LIBRARY")
      set(ligacoes "$<TARGET_PROPERTY:${alvo},INTERFACE_LINK_LIBRARIES>")
      set(fontes "")
    else()
      set(ligacoes "$<TARGET_PROPERTY:${alvo},LINK_LIBRARIES>")
      set(fontes "$<TARGET_PROPERTY:${alvo},SOURCES>")
    endif()
    string(APPEND linhas "${alvo}|${tipo}|${pasta}|${fontes}|${ligacoes}\n")
  endforeach()
  file(GENERATE OUTPUT ${arquivo} CONTENT "${linhas}")
endfunction()
