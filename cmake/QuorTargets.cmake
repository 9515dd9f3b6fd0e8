# Helpers shared by the library and test targets.

set(QUOR_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# quor_library(<target> <folder>... LINK <libs>...)
# A static library made of every .cpp under the given folders; headers are
# included by their path from the repository root ("datakit/RVDatabase.h").
function(quor_library target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LINK" ${ARGN})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${found})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QUOR_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
endfunction()

# quor_test_binary(<target> <folder> [OWN_MAIN] LINK <libs>...)
# One GoogleTest binary per tested folder; every test becomes a ctest test.
# It runs offscreen through the shared main, unless the folder has a main of
# its own.
function(quor_test_binary target folder)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${QUOR_WARNINGS})
  target_link_libraries(${target} PRIVATE quor_test_support ${ARG_LINK})
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE quor_test_main)
  endif()
  target_compile_definitions(${target} PRIVATE
    QUOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
