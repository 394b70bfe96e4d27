# Building a block library: an S-function shared object the simulation host
# loads. Block libraries go to VOKT_MEX_DIR, where the host's programs and
# tests find them, beside the mx library they load; an installed tree holds
# them in VOKT_INSTALL_MEX_DIR, which is VOKT_INSTALL_MEX_DIR_FROM_BINDIR
# seen from the installed programs.

set(VOKT_MEX_DIR ${CMAKE_BINARY_DIR}/mex CACHE INTERNAL "")
set(VOKT_INSTALL_MEX_DIR ${CMAKE_INSTALL_LIBDIR}/vokt)
file(RELATIVE_PATH VOKT_INSTALL_MEX_DIR_FROM_BINDIR
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${VOKT_INSTALL_MEX_DIR})

# vokt_add_block(<target> SOURCES <src>... [NAME <file name>] [FRAMEWORK] [CORE]
#                [LIBRARIES <lib>...])
# Builds the block library <NAME>.mexa64 (NAME defaults to <target>) into
# VOKT_MEX_DIR. It exports mexFunction and nothing else (the platform's
# export list VOKT_MEX_EXPORTS). FRAMEWORK links the block framework with the
# plain error texts; CORE links the framework's core-linked half, with the
# core library's error records, and the core library itself.
function(vokt_add_block target)
  cmake_parse_arguments(ARG "FRAMEWORK;CORE" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${target})
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".mexa64" OUTPUT_NAME ${ARG_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${VOKT_MEX_DIR} BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN"
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${VOKT_MEX_EXPORTS})
  target_compile_definitions(${target} PRIVATE MATLAB_MEX_FILE)
  target_link_options(${target} PRIVATE -Wl,--version-script=${VOKT_MEX_EXPORTS})
  if(ARG_CORE)
    target_link_libraries(${target} PRIVATE vokt_framework_core)
  elseif(ARG_FRAMEWORK)
    target_link_libraries(${target} PRIVATE vokt_framework_plain)
  endif()
  target_link_libraries(${target} PRIVATE vokt_mx ${ARG_LIBRARIES})
endfunction()
