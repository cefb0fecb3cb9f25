# Each folder of src/ is one static module; the shared library links them all.
# A module compiles every .cpp below its folder, so adding a file needs no edit here.

set(VEX_MODULES "" CACHE INTERNAL "")

function(vex_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.c)
  if(NOT srcs)
    # A folder with no code yet: an interface target keeps the dependency graph whole.
    add_library(vex_${name} INTERFACE)
    target_include_directories(vex_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform)
    foreach(d ${M_DEPS})
      target_link_libraries(vex_${name} INTERFACE vex_${d})
    endforeach()
    target_link_libraries(vex_${name} INTERFACE ${M_LIBS})
  else()
    add_library(vex_${name} STATIC ${srcs})
    target_include_directories(vex_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform)
    foreach(d ${M_DEPS})
      target_link_libraries(vex_${name} PUBLIC vex_${d})
    endforeach()
    target_link_libraries(vex_${name} PUBLIC ${M_LIBS})
  endif()
  set(VEX_MODULES ${VEX_MODULES} ${name} CACHE INTERNAL "")
endfunction()

# One test program per tests/<folder>, linked with the module of the same name.
function(vex_test_folder name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE vex_${name} vex_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    VEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VEX_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    VEX_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${name}" TIMEOUT 600)
endfunction()
