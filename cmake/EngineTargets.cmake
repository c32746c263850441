# One static library per source folder. Every .cpp directly in the folder belongs to the library, so adding
# a file never means editing a list; subfolders are their own libraries.
#
#   engine_library(<name> [DEPS <lower libraries>...] [INCLUDE_ROOT <dir>])
#
# DEPS are the libraries one layer down that this folder builds on; a library never names a higher one.
# Engine headers are included folder-qualified from src/engine ("memory/e_heap.h"); the layer
# table that the layering test checks those includes against is written to the build tree.
set(ENGINE_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src/engine")
set(GAME_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src/game")

function(engine_library name)
  layered_library(${name} engine "${ENGINE_SOURCE_ROOT}" ${ARGN})
endfunction()

# The game's folders (src/game) follow the same rules, above every engine library: their headers are
# included by their path from src/game ("foundation/refstring.h", "simulator/core/recon.h").
#
#   game_library(<name> [DEPS <lower libraries>...] [CONCERNS <subfolders>...])
# CONCERNS names subfolders whose sources belong to the same library: concerns that call each other both
# ways (the simulation objects, their primitives, the people and their navigation) stay one library, each in
# a folder of its own.
function(game_library name)
  layered_library(${name} game "${GAME_SOURCE_ROOT}" ${ARGN} INCLUDE_ROOT "${GAME_SOURCE_ROOT}")
endfunction()

function(layered_library name kind root)
  cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "DEPS;CONCERNS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(concern IN LISTS ARG_CONCERNS)
    file(GLOB concern_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${concern}/*.cpp")
    list(APPEND sources ${concern_sources})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(NOT ARG_INCLUDE_ROOT)
    set(ARG_INCLUDE_ROOT "${ENGINE_SOURCE_ROOT}")
  endif()
  target_include_directories(${name} ${scope} "${ARG_INCLUDE_ROOT}")
  if(ARG_DEPS)
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
  endif()
  # Record the folder and its direct dependencies for the layering test.
  file(RELATIVE_PATH folder "${root}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(folder STREQUAL "")
    set(folder ".")
  endif()
  string(REPLACE ";" "," deps "${ARG_DEPS}")
  string(REPLACE ";" "," concerns "${ARG_CONCERNS}")
  set_property(GLOBAL APPEND PROPERTY ENGINE_LAYERS "${name}|${kind}|${folder}|${deps}|${concerns}")
endfunction()

# Writes the layer table (one line a library: name|engine or game|folder|deps|concerns) for the
# layering test.
function(engine_write_layers path)
  get_property(layers GLOBAL PROPERTY ENGINE_LAYERS)
  string(REPLACE ";" "\n" text "${layers}")
  file(WRITE "${path}" "${text}\n")
endfunction()

# One test program per test folder: every *_test.cpp in it, linked with the shared test main. CTest runs each
# case in a process of its own, and the whole program once more in one process in a shuffled order
# (<name>_whole), so that a case that leaves the console, a heap or a registry changed for the next one shows.
# Every test carries the program's name as its label (ctest -L <name>).
#
#   engine_tests(<name> [DEPS <libraries>...] [SOLO <cases>...] [CHILD <cases>...] [TOGETHER <suites>...]
#                [TIMEOUT <seconds>] [HEAVY])
#
# SOLO names cases (gtest filter patterns) that need a process of their own because they start a part of the
# console that can only start once a process; their fixture says which. The whole-program run leaves them out.
# CHILD names cases that do their work in a child program (the game or the start-up program, run and read
# back): they leave nothing behind in the test's own process for a later case to meet, so the whole-program
# run leaves them out too, and a program whose cases all do (CHILD "*") has no whole run.
# TOGETHER names suites whose cases share one costly piece of work made once a process (a run of the game
# that several cases read): each such suite runs as one test of its own, <name>_<suite>, rather than a case
# a process, and the whole-program run leaves it out.
# TIMEOUT is each case's limit (60 s by default): a program whose cases run the whole game for hundreds of
# frames needs more in the sanitizer tree on a loaded machine. HEAVY marks a program whose cases each take
# seconds (they run the game): CTest starts them first, so that they do not end a parallel run alone.
# A program whose cases cannot share a process yet has no whole-program run: ENGINE_NOT_WHOLE_<name> (set in
# tests/CMakeLists.txt, listed in the README) says why.
# ENGINE_TEST_EACH_CASE OFF (the sanitizer tree's) runs every case once, in its program's whole run, and only
# the cases the whole run leaves out (SOLO, CHILD) and the TOGETHER suites in processes of their own: a
# sanitizer program's start and exit cost about as much as a case, and the normal tree keeps a process a case.
# engine_tree_paths(TARGET): the program finds the tree's root and the build tree's relative to the folder it is
# built in (tests/support/tree_paths.h). Absolute paths in a compile's definitions would differ between two
# checkouts, and no compile of one could then be served from the compiler cache to the other.
function(engine_tree_paths target)
  file(RELATIVE_PATH to_tree "${CMAKE_CURRENT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
  file(RELATIVE_PATH to_build "${CMAKE_CURRENT_BINARY_DIR}" "${CMAKE_BINARY_DIR}")
  target_compile_definitions(${target} PRIVATE ENGINE_TREE_FROM_PROGRAM="${to_tree}"
                             ENGINE_BUILD_FROM_PROGRAM="${to_build}")
endfunction()
# engine_program_path(TARGET DEFINITION PROGRAM): TARGET's DEFINITION names the built PROGRAM by its path in the
# build tree (tree_paths.h makes it whole), for a target that runs it.
function(engine_program_path target definition program)
  get_target_property(folder ${program} BINARY_DIR)
  file(RELATIVE_PATH folder "${CMAKE_BINARY_DIR}" "${folder}")
  target_compile_definitions(${target} PRIVATE ${definition}="${folder}/$<TARGET_FILE_NAME:${program}>")
endfunction()
set(ENGINE_TEST_SEED 1 CACHE STRING "Shuffle seed of the whole-program test runs (0: a new seed each run)")
option(ENGINE_TEST_EACH_CASE "Run each test case in a process of its own too, besides its program's whole run" ON)
function(engine_tests name)
  cmake_parse_arguments(ARG "HEAVY" "TIMEOUT" "DEPS;SOLO;CHILD;TOGETHER" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS})
  if(ENGINE_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM test_support)
  endif()
  engine_tree_paths(${name})
  set(environment "ENGINE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  set(cost 1)
  if(ARG_HEAVY)
    set(cost 1000)
  endif()
  set(together "")
  foreach(suite IN LISTS ARG_TOGETHER)
    list(APPEND together "${suite}.*")
    add_test(NAME ${name}_${suite} COMMAND ${name} "--gtest_filter=${suite}.*"
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    math(EXPR suite_timeout "${ARG_TIMEOUT} * 2")
    set_tests_properties(${name}_${suite} PROPERTIES TIMEOUT ${suite_timeout} ENVIRONMENT "${environment}"
                         LABELS ${name} COST 3000)
  endforeach()
  set(discover_filter "")
  set(discover ON)
  set(whole_run ON)
  if(DEFINED ENGINE_NOT_WHOLE_${name} OR "*" IN_LIST ARG_CHILD)
    set(whole_run OFF)
  endif()
  if(NOT ENGINE_TEST_EACH_CASE AND whole_run)
    # Only the cases the whole run leaves out get a process each.
    set(alone ${ARG_SOLO} ${ARG_CHILD})
    if(alone)
      string(REPLACE ";" ":" alone "${alone}")
      set(discover_filter TEST_FILTER "${alone}")
    else()
      set(discover OFF)
    endif()
  elseif(together)
    string(REPLACE ";" ":" discover_filter "-${together}")
    set(discover_filter TEST_FILTER "${discover_filter}")
  endif()
  if(discover)
    gtest_discover_tests(${name}
      ${discover_filter}
      WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120   # listing a sanitizer-built program on a loaded machine can take longer than 5 s
      PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}" LABELS ${name} COST ${cost})
  endif()
  if(NOT whole_run)
    return()
  endif()
  set(filter "")
  set(apart ${ARG_SOLO} ${ARG_CHILD} ${together})
  if(apart)
    string(REPLACE ";" ":" apart "${apart}")
    set(filter "--gtest_filter=-${apart}")
  endif()
  add_test(NAME ${name}_whole
    COMMAND ${name} --gtest_shuffle --gtest_random_seed=${ENGINE_TEST_SEED} ${filter}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set_tests_properties(${name}_whole PROPERTIES TIMEOUT 900 ENVIRONMENT "${environment}" LABELS ${name} COST 2000)
endfunction()
