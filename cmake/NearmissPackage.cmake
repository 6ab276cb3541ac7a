# The installed package: the libraries a game's host links, their headers
# under include/nearmiss, the game's content under share/nearmiss/content, a
# CMake package (nearmiss::engine, ::platform (the ports), ::platform_simulated,
# ::platform_desktop, ::game, ::sim) and a pkg-config file. The service, the
# program, the tests and the benchmarks stay out.
include(CMakePackageConfigHelpers)

set(nearmiss_installed nearmiss_engine nearmiss_platform nearmiss_platform_simulated
    nearmiss_platform_desktop nearmiss_game nearmiss_sim)
# Every header of these folders is public: the tests check each compiles on its own.
set(nearmiss_header_dirs engine platform game sim)
foreach(target IN LISTS nearmiss_installed)
  string(REPLACE "nearmiss_" "" short ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${short})
  add_library(nearmiss::${short} ALIAS ${target})
endforeach()

install(TARGETS ${nearmiss_installed} EXPORT nearmissTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${nearmiss_header_dirs}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nearmiss
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nearmiss/content)

set(nearmiss_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/nearmiss)
install(EXPORT nearmissTargets NAMESPACE nearmiss:: DESTINATION ${nearmiss_cmake_dir})
if(NEARMISS_LIBCXX)
  set(nearmiss_libcxx ON)
  set(nearmiss_pc_spdlog "")
  set(nearmiss_pc_logging_cflags " -DSPDLOG_FMT_EXTERNAL -DFMT_HEADER_ONLY=1")
else()
  set(nearmiss_libcxx OFF)
  set(nearmiss_pc_spdlog "spdlog ")
  set(nearmiss_pc_logging_cflags "")
endif()
configure_package_config_file(cmake/nearmissConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/nearmissConfig.cmake
                              INSTALL_DESTINATION ${nearmiss_cmake_dir}
                              PATH_VARS CMAKE_INSTALL_DATADIR)
# Semantic versioning, SameMajorVersion: a consumer asking for X.Y accepts an
# installed X.Z with Z >= Y; a change that breaks the libraries' users raises
# the major version.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/nearmissConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/nearmissConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/nearmissConfigVersion.cmake
        DESTINATION ${nearmiss_cmake_dir})

# Relative to the file, so an install under any --prefix finds itself.
file(RELATIVE_PATH nearmiss_pc_up /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" nearmiss_pc_up "${nearmiss_pc_up}")
configure_file(cmake/nearmiss.pc.in ${CMAKE_CURRENT_BINARY_DIR}/nearmiss.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/nearmiss.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
