# What `cmake --install` puts under its prefix: the core library with its
# public headers, its CMake package (find_package(vokt) gives vokt::core) and
# its pkg-config file; the main job vokt-chain with the block libraries and
# the mx library they load.
include(CMakePackageConfigHelpers)

set(VOKT_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vokt)
set(VOKT_INSTALL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The public headers: all but those that only the library's own sources include.
file(GLOB VOKT_CORE_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/vokt_core/*.h
  ${PROJECT_SOURCE_DIR}/vokt_core/parser_expression/*.h)
list(FILTER VOKT_CORE_HEADERS EXCLUDE REGEX "/(inference_frame|lingset_samples|rulebase_intern|rb_load)\\.h$")
install(FILES ${VOKT_CORE_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vokt)

install(TARGETS vokt_core EXPORT voktTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT voktTargets NAMESPACE vokt:: DESTINATION ${VOKT_INSTALL_CMAKE_DIR})
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/voktConfig.cmake
  "include(\${CMAKE_CURRENT_LIST_DIR}/voktTargets.cmake)\n")
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/voktConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/voktConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/voktConfigVersion.cmake
  DESTINATION ${VOKT_INSTALL_CMAKE_DIR})

# The prefix is found from the file's own place, so that the tree can move.
file(RELATIVE_PATH VOKT_PKGCONFIG_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${VOKT_INSTALL_PKGCONFIG_DIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VOKT_PKGCONFIG_TO_PREFIX ${VOKT_PKGCONFIG_TO_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/vokt.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vokt.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vokt.pc DESTINATION ${VOKT_INSTALL_PKGCONFIG_DIR})

install(TARGETS vokt-chain RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS bekrin pomtel gastur dulmat defuzzyfication vokt_mx LIBRARY DESTINATION ${VOKT_INSTALL_MEX_DIR})
