# What `cmake --install` puts under its prefix: the core library with its
# public headers, its CMake package (find_package(vokt) gives vokt::core), its
# pkg-config file and its two guides; the main job vokt-chain with the block
# libraries and the mx library they load.
include(CMakePackageConfigHelpers)

set(VOKT_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vokt)
set(VOKT_INSTALL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(VOKT_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vokt)

# The public headers go to include/vokt/; both include/ and include/vokt/ are
# on the include path of the package and of the pkg-config file.
install(TARGETS vokt_core EXPORT voktTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vokt)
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
install(FILES ${PROJECT_SOURCE_DIR}/docs/library.md ${PROJECT_SOURCE_DIR}/docs/rule-files.md
  DESTINATION ${VOKT_INSTALL_DOC_DIR})

install(TARGETS vokt-chain RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS bekrin pomtel gastur dulmat defuzzyfication vokt_mx LIBRARY DESTINATION ${VOKT_INSTALL_MEX_DIR})
