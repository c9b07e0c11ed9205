# SPDX-License-Identifier: GPL-3.0-or-later
# brenvik_embed_resources(TARGET target OUTPUT file.cpp RESOURCES NAME=path ...)
# Compiles data files into `target`: the generated source defines
#   std::string_view brenvik::BuiltInResource(std::string_view name)
# (declared in cleaning/BuiltInResources.h), returning the bytes of the named file, or an
# empty view for an unknown name.
function(brenvik_embed_resources)
  cmake_parse_arguments(R "" "TARGET;OUTPUT" "RESOURCES" ${ARGN})
  set(depends)
  foreach(entry ${R_RESOURCES})
    string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
    list(APPEND depends "${path}")
  endforeach()
  add_custom_command(
    OUTPUT "${R_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${R_OUTPUT}" "-DRESOURCES=${R_RESOURCES}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BrenvikEmbed.cmake"
    DEPENDS ${depends} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BrenvikEmbed.cmake"
    COMMENT "Embedding reference lists"
    VERBATIM)
  target_sources(${R_TARGET} PRIVATE "${R_OUTPUT}")
endfunction()
