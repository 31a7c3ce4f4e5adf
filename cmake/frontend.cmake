# Builds the front end with Vite into the build tree and embeds every file of it,
# Brotli-compressed, as read-only data in a generated source.
find_program(NPM_EXECUTABLE npm REQUIRED)

set(MARLUNE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(_stamp ${CMAKE_BINARY_DIR}/dist.stamp)

file(GLOB_RECURSE _web_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/*.ts ${CMAKE_SOURCE_DIR}/web/*.tsx ${CMAKE_SOURCE_DIR}/web/*.css
  ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/public/*)
list(FILTER _web_sources EXCLUDE REGEX "\\.test\\.tsx?$")

if(NOT EXISTS ${CMAKE_SOURCE_DIR}/node_modules)
  message(STATUS "Installing the front end's packages (npm ci)")
  execute_process(COMMAND ${NPM_EXECUTABLE} ci --no-audit --no-fund
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE _npm_rc)
  if(NOT _npm_rc EQUAL 0)
    message(FATAL_ERROR "npm ci failed")
  endif()
endif()

# A test build's pages reach the loopback stand-ins (the content security policy).
if(MARLUNE_TESTING)
  set(_test_pages 1)
else()
  set(_test_pages 0)
endif()

add_custom_command(
  OUTPUT ${_stamp}
  COMMAND ${CMAKE_COMMAND} -E env MARLUNE_TEST_PAGES=${_test_pages}
          ${NPM_EXECUTABLE} run --silent build -- --logLevel warn --outDir ${MARLUNE_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${_web_sources} ${CMAKE_SOURCE_DIR}/vite.config.ts ${CMAKE_SOURCE_DIR}/package.json
          ${CMAKE_SOURCE_DIR}/config/deployment.json
  COMMENT "Building the front end"
  VERBATIM)

add_executable(marlune_embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp)
target_link_libraries(marlune_embed_assets PRIVATE PkgConfig::BROTLIENC)

set(MARLUNE_EMBEDDED_ASSETS_CPP ${MARLUNE_GENERATED_DIR}/embedded_assets.cpp)
add_custom_command(
  OUTPUT ${MARLUNE_EMBEDDED_ASSETS_CPP}
  COMMAND marlune_embed_assets ${MARLUNE_DIST_DIR} ${MARLUNE_EMBEDDED_ASSETS_CPP}
  DEPENDS ${_stamp} marlune_embed_assets
  COMMENT "Embedding the front end"
  VERBATIM)
add_custom_target(marlune_frontend DEPENDS ${MARLUNE_EMBEDDED_ASSETS_CPP})
