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
