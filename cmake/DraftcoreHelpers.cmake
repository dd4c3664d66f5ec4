# Helpers shared by every deliverable, platform layer and test program.

set(DRAFTCORE_SCRIPTS_DIR "${CMAKE_CURRENT_LIST_DIR}")

if(WIN32)
  # Windows finds a program's DLLs beside it: every DLL and program of the build goes to one
  # folder, so the test programs run from the build tree.
  if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
  endif()
  # The demangler of the toolchain that made the objects, beside its nm.
  if(NOT DRAFTCORE_CXXFILT)
    get_filename_component(_nm_dir "${CMAKE_NM}" DIRECTORY)
    get_filename_component(_nm_name "${CMAKE_NM}" NAME)
    string(REGEX REPLACE "nm(\\.exe)?$" "c++filt" _filt_name "${_nm_name}")
    find_program(DRAFTCORE_CXXFILT NAMES "${_filt_name}" c++filt HINTS "${_nm_dir}")
  endif()
endif()

# draftcore_library(NAME <name> [SHARED|STATIC|INTERFACE] [SOURCES ...] [PARTS] HEADERS ...
#                   [INCLUDE_DIR dir] [LINKS ...] [PRIVATE_LINKS ...] [ORDINALS table])
# Builds one deliverable or platform library, installs it with its public headers and
# adds it to the exported package.  With PARTS, the objects of every part made for it with
# draftcore_part go into it too.  With ORDINALS, the export table is checked against
# the built library (a CTest test) and, on the Windows target, drives the module-definition file.
function(draftcore_library)
  cmake_parse_arguments(A "SHARED;STATIC;INTERFACE;PARTS" "NAME;INCLUDE_DIR;ORDINALS" "SOURCES;HEADERS;LINKS;PRIVATE_LINKS" ${ARGN})
  if(A_PARTS)
    get_property(parts GLOBAL PROPERTY DRAFTCORE_PARTS_${A_NAME})
    foreach(part ${parts})
      list(APPEND A_SOURCES "$<TARGET_OBJECTS:${part}>")
    endforeach()
  endif()
  if(NOT A_INCLUDE_DIR)
    set(A_INCLUDE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  if(A_INTERFACE)
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE
      $<BUILD_INTERFACE:${A_INCLUDE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${A_NAME} INTERFACE ${A_LINKS})
  else()
    if(A_STATIC)
      add_library(${A_NAME} STATIC ${A_SOURCES})
    else()
      add_library(${A_NAME} SHARED ${A_SOURCES})
    endif()
    target_include_directories(${A_NAME} PUBLIC
      $<BUILD_INTERFACE:${A_INCLUDE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${A_NAME} PUBLIC ${A_LINKS} PRIVATE ${A_PRIVATE_LINKS})
    string(TOUPPER "${A_NAME}" upper)
    target_compile_definitions(${A_NAME} PRIVATE ${upper}_BUILDING=1)
    set_target_properties(${A_NAME} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    if(WIN32 AND NOT A_STATIC)
      # Other modules bind to vectorbase.dll, not libvectorbase.dll.
      set_target_properties(${A_NAME} PROPERTIES PREFIX "" IMPORT_PREFIX "")
    endif()
    if(A_ORDINALS)
      draftcore_ordinals(${A_NAME} "${A_ORDINALS}")
    endif()
  endif()
  set_property(TARGET ${A_NAME} PROPERTY PUBLIC_HEADER "${A_HEADERS}")
  install(TARGETS ${A_NAME} EXPORT draftcoreTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  add_library(draftcore::${A_NAME} ALIAS ${A_NAME})
endfunction()

# draftcore_part(<library> <part> SOURCES ... [INCLUDES ...] [LINKS ...])
# One part of a library built from parts (draftcore_library(... PARTS)): an object library
# compiled as the library's own (its export macro <LIBRARY>_BUILDING, the usage requirements of
# LINKS), seeing only the INCLUDES folders besides what LINKS bring.  A layer of a library is a
# part of its own, so that which folders a part sees is a rule of the build: a file that includes
# a header of a part above its own fails to compile.  A part without sources yet adds nothing.
# Parts must be made before their library.
function(draftcore_part library part)
  cmake_parse_arguments(A "" "" "SOURCES;INCLUDES;LINKS" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  add_library(${part} OBJECT ${A_SOURCES})
  target_include_directories(${part} PRIVATE ${A_INCLUDES})
  target_link_libraries(${part} PRIVATE ${A_LINKS})
  string(TOUPPER "${library}" upper)
  target_compile_definitions(${part} PRIVATE ${upper}_BUILDING=1)
  set_property(GLOBAL APPEND PROPERTY DRAFTCORE_PARTS_${library} ${part})
endfunction()

# The export table of a deliverable: one row per exported function, its ordinal and its
# signature as the demangler prints it (plain names for C functions).
# On Linux a test matches the rows to the dynamic symbols of the built library.
# On Windows the table is the module-definition file: before the DLL is linked, the rows are
# matched to the functions defined in its object files and written as "name @ordinal"; a row
# with no function, or a function that looks exported (a free function or a member of a type
# of the public headers, named in those headers) with no row, fails the link.  A test then
# reads the export directory of the built DLL and checks every row under its ordinal.
function(draftcore_ordinals target table)
  get_filename_component(table "${table}" ABSOLUTE)
  set_property(TARGET ${target} PROPERTY DRAFTCORE_ORDINALS "${table}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  draftcore_ordinals_selftest()
  # The functions defined in the library's parts count as its own.
  get_property(parts GLOBAL PROPERTY DRAFTCORE_PARTS_${target})
  set(part_objects "")
  foreach(part ${parts})
    list(APPEND part_objects "$<TARGET_OBJECTS:${part}>")
  endforeach()
  if(WIN32)
    if(NOT DRAFTCORE_CXXFILT)
      message(FATAL_ERROR "draftcore_ordinals: no c++filt beside ${CMAKE_NM}")
    endif()
    set(def "${CMAKE_CURRENT_BINARY_DIR}/${target}.def")
    add_custom_command(TARGET ${target} PRE_LINK
      COMMAND sh "${DRAFTCORE_SCRIPTS_DIR}/check_ordinals.sh" def "${table}" "${def}"
              "${CMAKE_NM}" "${DRAFTCORE_CXXFILT}"
              "$<TARGET_PROPERTY:${target},PUBLIC_HEADER>" -- "$<TARGET_OBJECTS:${target}>" ${part_objects}
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      COMMENT "Export table of ${target}: ${target}.def"
      COMMAND_EXPAND_LISTS VERBATIM)
    # __stdcall functions are exported under their plain names, as the table has them
    # (--kill-at); the import library is then made again from the same file, so that callers
    # still link against the decorated names their compiler asks for.
    target_link_options(${target} PRIVATE "${def}" "-Wl,--kill-at")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_DLLTOOL}" --kill-at --input-def "${def}" --dllname "$<TARGET_FILE_NAME:${target}>"
              --output-lib "$<TARGET_LINKER_FILE:${target}>"
      VERBATIM)
    # A changed table relinks the DLL even when no object changed.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${table}")
    if(DRAFTCORE_TESTS)
      add_test(NAME ${target}.export_ordinals
        COMMAND sh "${DRAFTCORE_SCRIPTS_DIR}/check_ordinals.sh" dll "${table}" "$<TARGET_FILE:${target}>"
                "${CMAKE_OBJDUMP}" "${DRAFTCORE_CXXFILT}")
      set_tests_properties(${target}.export_ordinals PROPERTIES LABELS "exports;${target}")
    endif()
  elseif(DRAFTCORE_TESTS)
    add_test(NAME ${target}.export_ordinals
      COMMAND sh "${DRAFTCORE_SCRIPTS_DIR}/check_ordinals.sh" check "${table}" "$<TARGET_FILE:${target}>"
              "${CMAKE_NM}" c++filt)
    set_tests_properties(${target}.export_ordinals PROPERTIES LABELS "exports;${target}")
  endif()
endfunction()

# The check of the export tables checked in turn, once per build, on a small library of its
# own made with the build's compiler: the tables it must accept and the faults it must catch.
function(draftcore_ordinals_selftest)
  get_property(added GLOBAL PROPERTY DRAFTCORE_ORDINALS_SELFTEST)
  if(added OR NOT DRAFTCORE_TESTS)
    return()
  endif()
  set_property(GLOBAL PROPERTY DRAFTCORE_ORDINALS_SELFTEST ON)
  if(WIN32)
    add_test(NAME check_ordinals.selftest
      COMMAND sh "${DRAFTCORE_SCRIPTS_DIR}/check_ordinals_test.sh" windows
              "${CMAKE_CXX_COMPILER}" "${CMAKE_NM}" "${DRAFTCORE_CXXFILT}" "${CMAKE_OBJDUMP}"
              "${CMAKE_DLLTOOL}")
  else()
    add_test(NAME check_ordinals.selftest
      COMMAND sh "${DRAFTCORE_SCRIPTS_DIR}/check_ordinals_test.sh" linux "${CMAKE_CXX_COMPILER}" "${CMAKE_NM}" c++filt)
  endif()
  set_tests_properties(check_ordinals.selftest PROPERTIES LABELS "exports;check_ordinals")
endfunction()

# GoogleTest for the cross build, compiled from the sources of Debian's googletest package
# with the target's compiler: the host's libraries are of no use there.
macro(draftcore_target_gtest)
  if(NOT TARGET GTest::gtest)
    set(DRAFTCORE_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources for the cross build")
    if(NOT EXISTS "${DRAFTCORE_GTEST_SOURCE_DIR}/CMakeLists.txt")
      message(FATAL_ERROR "No GoogleTest sources in ${DRAFTCORE_GTEST_SOURCE_DIR} (Debian package googletest)")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    set(_draftcore_shared_libs "${BUILD_SHARED_LIBS}")
    set(BUILD_SHARED_LIBS OFF)
    add_subdirectory("${DRAFTCORE_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_googletest" EXCLUDE_FROM_ALL SYSTEM)
    set(BUILD_SHARED_LIBS "${_draftcore_shared_libs}")
  endif()
endmacro()

# draftcore_tests(NAME <exe> SOURCES ... LINKS ...)
# One GoogleTest program per library, its cases discovered by CTest.
function(draftcore_tests)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LINKS;LABELS" ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    draftcore_target_gtest()
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LINKS} GTest::gtest GTest::gtest_main)
  if(WIN32)
    # A test program leaves only once every thread it created has started (see the file).
    target_sources(${A_NAME} PRIVATE "${DRAFTCORE_SCRIPTS_DIR}/../tests/support/thread_start_guard.cpp")
  endif()
  set(labels ${A_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  # Cross-built programs list their cases when ctest starts, through the emulator, so the build
  # itself needs no Wine and a changed test property is picked up without a relink.
  set(mode POST_BUILD)
  if(CMAKE_CROSSCOMPILING)
    set(mode PRE_TEST)
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${mode} PROPERTIES LABELS "${labels}")
  # The program's name labels its cases too, so one library's tests can be run alone (ctest -L).
  set_property(DIRECTORY APPEND PROPERTY LABELS ${A_NAME})
  if(WIN32)
    draftcore_registry_locks(${A_NAME} ${A_SOURCES})
  endif()
endfunction()

# On Windows every test process reads and writes the one per-user registry (the Linux layer
# gives each test a store of its own): the cases defined in a source that uses the registry run
# one at a time (ctest RESOURCE_LOCK), the others in parallel as usual.  The cases are known
# only once the program has listed them, so a script that ctest includes after the program's
# case list sets the lock.
function(draftcore_registry_locks program)
  set(suites "")
  foreach(source ${ARGN})
    get_filename_component(source "${source}" ABSOLUTE)
    file(READ "${source}" text)
    if(text MATCHES "HKEY_CURRENT_USER|Reg(Create|Open|Query|Set|Delete)[A-Za-z]*A[ \t\r\n]*\\(|Gassert_debug")
      string(REGEX MATCHALL "TEST(_F|_P)?[ \t\r\n]*\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*" found "${text}")
      foreach(match ${found})
        string(REGEX REPLACE "^.*\\([ \t\r\n]*" "" suite "${match}")
        list(APPEND suites "${suite}")
      endforeach()
    endif()
  endforeach()
  if(NOT suites)
    return()
  endif()
  list(REMOVE_DUPLICATES suites)
  list(JOIN suites "|" pattern)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${program}_registry_locks.cmake")
  # Names: Suite.Case, Prefix/Suite.Case/Param, Suite/N.Case (typed).
  file(WRITE "${script}"
    "foreach(name IN LISTS ${program}_TESTS)\n"
    "  if(name MATCHES \"^([^/.]+/)?(${pattern})(/[0-9]+)?[.]\")\n"
    "    set_tests_properties(\"\${name}\" PROPERTIES RESOURCE_LOCK windows_registry)\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

function(draftcore_install_package)
  include(CMakePackageConfigHelpers)
  install(EXPORT draftcoreTargets NAMESPACE draftcore::
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/draftcore)
  configure_package_config_file("${DRAFTCORE_SCRIPTS_DIR}/draftcoreConfig.cmake.in"
    "${CMAKE_BINARY_DIR}/draftcoreConfig.cmake"
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/draftcore)
  write_basic_package_version_file("${CMAKE_BINARY_DIR}/draftcoreConfigVersion.cmake"
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES "${CMAKE_BINARY_DIR}/draftcoreConfig.cmake" "${CMAKE_BINARY_DIR}/draftcoreConfigVersion.cmake"
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/draftcore)
endfunction()
