# Helpers shared by every deliverable, platform layer and test program.

set(DRAFTCORE_SCRIPTS_DIR "${CMAKE_CURRENT_LIST_DIR}")

# draftcore_library(NAME <name> [SHARED|STATIC|INTERFACE] SOURCES ... HEADERS ... [INCLUDE_DIR dir]
#                   [LINKS ...] [PRIVATE_LINKS ...] [ORDINALS table])
# Builds one deliverable or platform library, installs it with its public headers and
# adds it to the exported package.  With ORDINALS, the export table is checked against
# the built library (a CTest test) and, on the Windows target, drives the module-definition file.
function(draftcore_library)
  cmake_parse_arguments(A "SHARED;STATIC;INTERFACE" "NAME;INCLUDE_DIR;ORDINALS" "SOURCES;HEADERS;LINKS;PRIVATE_LINKS" ${ARGN})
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

# The export table of a deliverable: one row per exported function, its ordinal and its
# signature as the demangler prints it.  On Linux a test matches the rows to the dynamic
# symbols of the built library.
function(draftcore_ordinals target table)
  get_filename_component(table "${table}" ABSOLUTE)
  set_property(TARGET ${target} PROPERTY DRAFTCORE_ORDINALS "${table}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
  if(DRAFTCORE_TESTS AND NOT WIN32)
    add_test(NAME ${target}.export_ordinals
      COMMAND sh "${DRAFTCORE_SCRIPTS_DIR}/check_ordinals.sh" check "${table}" "$<TARGET_FILE:${target}>"
              "${CMAKE_NM}" c++filt)
  endif()
endfunction()

# draftcore_tests(NAME <exe> SOURCES ... LINKS ...)
# One GoogleTest program per library, its cases discovered by CTest.
function(draftcore_tests)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LINKS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${A_NAME} ${A_SOURCES})
  target_link_libraries(${A_NAME} PRIVATE ${A_LINKS} GTest::gtest GTest::gtest_main)
  set(labels ${A_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}")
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
