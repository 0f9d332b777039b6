# One static library per source folder: every .cpp of the folder, linked with
# the folders it builds on.
function(tocsal_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# GoogleTest's header, compiled once for every test program: it is most of
# what a small test file costs to build. The owner is a program like the
# tests, with the toolkit's position-independent code, so that the compiler
# can use the header in them; one without the toolkit (test_dials) compiles
# the header itself.
function(tocsal_test_precompiled_header name)
  if(NOT TARGET tocsal_test_pch)
    file(WRITE ${PROJECT_BINARY_DIR}/tocsal_test_pch.cpp "int main() { return 0; }\n")
    add_executable(tocsal_test_pch EXCLUDE_FROM_ALL ${PROJECT_BINARY_DIR}/tocsal_test_pch.cpp)
    target_link_libraries(tocsal_test_pch PRIVATE tocsal_platform GTest::gtest)
    target_compile_definitions(tocsal_test_pch PRIVATE TOCSAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                       TOCSAL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_precompile_headers(tocsal_test_pch PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${name} REUSE_FROM tocsal_test_pch)
endfunction()

# A GoogleTest program from every .cpp of the calling test folder, registered
# in CTest. Tests that build a QApplication run on the offscreen platform;
# TOCSAL_SOURCE_DIR and TOCSAL_BINARY_DIR are compiled in.
function(tocsal_test name)
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    foreach(file ${TOCSAL_WIN32_LEAVE_OUT_${name}})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TOCSAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TOCSAL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  tocsal_test_precompiled_header(${name})
  include(GoogleTest)
  if(WIN32)
    tocsal_win32_test(${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endfunction()

# A shell script test (end-to-end checks that start the real program).
function(tocsal_script_test name script)
  if(WIN32)
    return()  # they start the Linux program
  endif()
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script} $<TARGET_FILE:tocsal>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "TOCSAL_SOURCE_DIR=${PROJECT_SOURCE_DIR};TOCSAL_BINARY_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 300 ${ARGN})
endfunction()

# Every script of the calling folder but its shared library script, as the
# tests <prefix>_<script name>. They start the real program on a display of
# their own, so they run one at a time; 77 means the machine lacks a tool.
function(tocsal_script_tests prefix library)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.sh)
  list(REMOVE_ITEM scripts ${CMAKE_CURRENT_SOURCE_DIR}/${library})
  foreach(script ${scripts})
    get_filename_component(name ${script} NAME_WE)
    tocsal_script_test(${prefix}_${name} ${name}.sh SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
  endforeach()
endfunction()
