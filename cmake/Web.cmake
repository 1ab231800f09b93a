# The browser build (emcmake cmake, see scripts/build-web): the libraries that natively
# come from pkg-config are the ones scripts/build-web built into PEGFALL_WEB_DEPS, under
# the same target names, so engine/ and game/ link them unchanged. Culture formatting
# uses the browser's Intl instead of ICU (web/src/CultureIntl.cpp).
set(PEGFALL_WEB_DEPS "" CACHE PATH "Prefix of the WebAssembly libraries built by scripts/build-web")
if(NOT EXISTS ${PEGFALL_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "No WebAssembly libraries in '${PEGFALL_WEB_DEPS}': build with scripts/build-web")
endif()
# C++ exceptions are caught by the code (the JSON readers), so they are on everywhere.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Headers this toolchain's C++ library lacks (web/compat).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)

set(deps ${PEGFALL_WEB_DEPS})
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${deps}/include/SDL2 ${deps}/include)
target_link_libraries(PkgConfig::SDL2 INTERFACE
  ${deps}/lib/libSDL2_ttf.a ${deps}/lib/libSDL2_image.a ${deps}/lib/libfreetype.a ${deps}/lib/libSDL2.a)
add_library(PkgConfig::ICU INTERFACE IMPORTED)
add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 INTERFACE ${deps}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${deps}/lib/libsqlite3.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${deps}/include)
set(PEGFALL_WEB ON)
set(PEGFALL_ASSET_ROOT /pegfall)
