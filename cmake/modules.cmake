# Each folder of src/ is one static module; the shared library links them all.
# A module compiles every .cpp below its folder, so adding a file needs no edit here.
#
# vex_module(<name> [DEPS <modules...>] [LIBS <libs...>] [PUBLIC_LIBS <libs...>])
# DEPS must be declared before. A module (and the tests of its folder) sees
# only the folders it may include: its include path is a directory of links
# to its own folder and to the folders of its DEPS and theirs, so an include
# against the order does not compile.

set(VEX_MODULES "" CACHE INTERNAL "")

function(vex_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;PUBLIC_LIBS" ${ARGN})
  set(reach ${name})
  foreach(d ${M_DEPS})
    if(NOT DEFINED VEX_REACH_${d})
      message(FATAL_ERROR "module ${name}: DEPS ${d} is not declared before it")
    endif()
    list(APPEND reach ${VEX_REACH_${d}})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(VEX_REACH_${name} ${reach} CACHE INTERNAL "")
  # The include directory of the module: links to the folders it may include.
  set(inc ${CMAKE_BINARY_DIR}/module_include/${name})
  file(REMOVE_RECURSE ${inc})
  file(MAKE_DIRECTORY ${inc})
  foreach(r ${reach})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${r} ${inc}/${r} SYMBOLIC)
  endforeach()
  set(VEX_INCLUDE_${name} ${inc} CACHE INTERNAL "")

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.c)
  if(NOT srcs)
    # A folder with no code yet: an interface target keeps the dependency graph whole.
    add_library(vex_${name} INTERFACE)
    foreach(d ${M_DEPS})
      target_link_libraries(vex_${name} INTERFACE vex_${d})
    endforeach()
    target_link_libraries(vex_${name} INTERFACE ${M_LIBS} ${M_PUBLIC_LIBS})
  else()
    add_library(vex_${name} STATIC ${srcs})
    target_include_directories(vex_${name} PRIVATE ${inc})
    foreach(d ${M_DEPS})
      target_link_libraries(vex_${name} PUBLIC vex_${d})
    endforeach()
    target_link_libraries(vex_${name} PRIVATE ${M_LIBS} PUBLIC ${M_PUBLIC_LIBS})
  endif()
  set(VEX_MODULES ${VEX_MODULES} ${name} CACHE INTERNAL "")
endfunction()

# Every tests/<folder>/**/*_test.cpp is its own test program, linked with the
# module of the same name, so one unfinished test cannot stop the others from
# building. Other .cpp files of the folder are shared helpers of its tests;
# the helpers of lower folders (set up earlier) serve the higher folders too.
set(VEX_TEST_HELPERS "" CACHE INTERNAL "")
set(VEX_TEST_DEFINITIONS
  VEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  VEX_FIXTURE_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
  VEX_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus"
  VEX_RESOURCE_DIR="${CMAKE_BINARY_DIR}/resources")
function(vex_test_folder name)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*_test.cpp)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  set(helpers ${all})
  if(tests)
    list(REMOVE_ITEM helpers ${tests})
  endif()
  set(helper_lib ${VEX_TEST_HELPERS})
  if(helpers)
    add_library(${name}_testhelpers STATIC ${helpers})
    target_include_directories(${name}_testhelpers PRIVATE ${VEX_INCLUDE_${name}}
                               PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    target_link_libraries(${name}_testhelpers PUBLIC vex_${name} vex_testsupport GTest::gtest ${VEX_TEST_HELPERS})
    set(helper_lib ${name}_testhelpers)
    set(VEX_TEST_HELPERS ${VEX_TEST_HELPERS} ${name}_testhelpers CACHE INTERNAL "")
  endif()
  foreach(src ${tests})
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${name}_${stem})
    add_executable(${exe} ${src})
    # In the sanitized tree the test programs' own code is built at -O0 (the
    # engine keeps the tree's level, and both keep the sanitizers): their
    # compiles are most of the CI build, and -O0 costs about half of -O2.
    if(VEX_SANITIZE)
      target_compile_options(${exe} PRIVATE -O0)
    endif()
    target_include_directories(${exe} PRIVATE ${VEX_INCLUDE_${name}})
    target_link_libraries(${exe} PRIVATE ${helper_lib} vex_${name} vex_testsupport GTest::gtest GTest::gtest_main)
    # The test framework's header is most of a small test's compile: read
    # once, shared by every test program.
    if(TARGET vex_test_pch)
      target_precompile_headers(${exe} REUSE_FROM vex_test_pch)
    endif()
    target_compile_definitions(${exe} PRIVATE ${VEX_TEST_DEFINITIONS})
    # Engine data files made by tools/ at build time come before the tests.
    foreach(data cmap_resources cmyk_table stdfont_resources)
      if(TARGET ${data})
        add_dependencies(${exe} ${data})
      endif()
    endforeach()
    # Tests over the shared corpus (files named *corpus_test.cpp) have their own label.
    set(label "${name}")
    if(stem MATCHES "corpus_test$")
      set(label "corpus")
    endif()
    # Listing a sanitizer build's tests can take seconds on a loaded machine.
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS "${label}" TIMEOUT 600)
  endforeach()
endfunction()
