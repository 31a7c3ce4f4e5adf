# The small library the engine's web processes load first (src/page_shim/dump_marks.cpp).
# It is built apart and embedded, so the program stays one file; the program hands it to
# the web processes from memory (src/platform/page_shim.cpp).
add_library(marlune_page_shim SHARED ${CMAKE_SOURCE_DIR}/src/page_shim/dump_marks.cpp)
set_target_properties(marlune_page_shim PROPERTIES CXX_VISIBILITY_PRESET hidden)
set(MARLUNE_PAGE_SHIM_CPP ${MARLUNE_GENERATED_DIR}/page_shim_data.cpp)
add_custom_command(
  OUTPUT ${MARLUNE_PAGE_SHIM_CPP}
  COMMAND ${CMAKE_COMMAND} -DIN=$<TARGET_FILE:marlune_page_shim> -DOUT=${MARLUNE_PAGE_SHIM_CPP} -DNAME=kPageShim
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_binary.cmake
  DEPENDS marlune_page_shim ${CMAKE_SOURCE_DIR}/cmake/embed_binary.cmake)
add_custom_target(marlune_page_shim_data DEPENDS ${MARLUNE_PAGE_SHIM_CPP})
