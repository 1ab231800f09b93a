# Box2D is built from Debian's source package, with the same flags on every target, so
# that a world steps to the same bits natively and in the browser. scripts/fetch-sources
# unpacks the source once into a cache outside the build tree.
set(PEGFALL_BOX2D_SOURCE_DIR "" CACHE PATH "Unpacked Box2D 2.4 source (found with scripts/fetch-sources when empty)")
if(NOT PEGFALL_BOX2D_SOURCE_DIR)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-sources box2d
    OUTPUT_VARIABLE fetched RESULT_VARIABLE fetch_result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Box2D source could not be fetched (scripts/fetch-sources box2d)")
  endif()
  string(REGEX REPLACE "^box2d " "" fetched "${fetched}")
  set(PEGFALL_BOX2D_SOURCE_DIR "${fetched}" CACHE PATH "Unpacked Box2D 2.4 source" FORCE)
endif()
if(NOT EXISTS ${PEGFALL_BOX2D_SOURCE_DIR}/include/box2d/box2d.h)
  message(FATAL_ERROR "No Box2D source in ${PEGFALL_BOX2D_SOURCE_DIR}")
endif()

# The portable transcendental functions: their own library, since Box2D needs them and
# the engine needs Box2D.
add_library(pegfall_math STATIC ${CMAKE_SOURCE_DIR}/engine/math/FloatMath.cpp)
target_include_directories(pegfall_math PUBLIC ${CMAKE_SOURCE_DIR})

file(GLOB_RECURSE BOX2D_SOURCES ${PEGFALL_BOX2D_SOURCE_DIR}/src/*.cpp)
# Box2D's step profile timers are left out on every target: the engine's own
# timer, which reads no clock, stands in for src/common/b2_timer.cpp (see the
# file for why).
list(FILTER BOX2D_SOURCES EXCLUDE REGEX "/src/common/b2_timer\\.cpp$")
list(APPEND BOX2D_SOURCES ${CMAKE_SOURCE_DIR}/engine/physics/Box2DStepTimer.cpp)
# Box2D counts its distance and time-of-impact calls in process-wide globals
# that every call writes and nothing reads. Matches on several threads would
# all write the same cache lines (and race on them), so the counting is left
# out: each file is built from a copy without those statements.
function(pegfall_box2d_without_counters relative)
  set(source ${PEGFALL_BOX2D_SOURCE_DIR}/src/${relative})
  file(READ ${source} text)
  foreach(statement IN LISTS ARGN)
    string(FIND "${text}" "${statement}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${source} has no statement '${statement}' to leave out")
    endif()
    string(REPLACE "${statement}" "" text "${text}")
  endforeach()
  get_filename_component(name ${relative} NAME)
  get_filename_component(folder ${source} DIRECTORY)
  set(copy ${CMAKE_BINARY_DIR}/box2d/${name})
  file(WRITE ${copy}.new "${text}")
  # Copied only when it changed, so a configure does not rebuild the file.
  configure_file(${copy}.new ${copy} COPYONLY)
  # Its own folder's headers, which it names without a path.
  set_source_files_properties(${copy} PROPERTIES INCLUDE_DIRECTORIES ${folder})
  list(FILTER BOX2D_SOURCES EXCLUDE REGEX "/src/${relative}$")
  list(APPEND BOX2D_SOURCES ${copy})
  set(BOX2D_SOURCES ${BOX2D_SOURCES} PARENT_SCOPE)
endfunction()
# (Each statement ends in a semicolon, which a list would split on: they are
# given without it, and the semicolon left behind is an empty statement.)
pegfall_box2d_without_counters(collision/b2_distance.cpp
  "++b2_gjkCalls" "++b2_gjkIters" "b2_gjkMaxIters = b2Max(b2_gjkMaxIters, iter)")
pegfall_box2d_without_counters(collision/b2_time_of_impact.cpp
  "++b2_toiCalls" "++b2_toiRootIters" "b2_toiMaxRootIters = b2Max(b2_toiMaxRootIters, rootIterCount)"
  "++b2_toiIters" "b2_toiMaxIters = b2Max(b2_toiMaxIters, iter)" "b2_toiMaxTime = b2Max(b2_toiMaxTime, time)"
  "b2_toiTime += time")
add_library(box2d STATIC ${BOX2D_SOURCES})
target_include_directories(box2d SYSTEM PUBLIC ${PEGFALL_BOX2D_SOURCE_DIR}/include)
target_include_directories(box2d PRIVATE ${PEGFALL_BOX2D_SOURCE_DIR}/src)
# Third-party code: its warnings are not ours to fix.
target_compile_options(box2d PRIVATE -w)
# Every file that sees Box2D's headers, Box2D's own included, routes its float
# functions to pegfall_math.
target_compile_options(box2d PUBLIC
  "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/engine/math/Box2DMathRoute.h>")
target_link_libraries(box2d PUBLIC pegfall_math)
