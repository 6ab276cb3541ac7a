# The installed package: the libraries a game's host links, their headers
# under include/nearmiss, the game's content under share/nearmiss/content, a
# CMake package and pkg-config files. The package's core (nearmiss::engine,
# ::platform (the ports), ::game) is what a phone links; its components add
# the implementations of the ports: `simulated` (::platform_simulated, ::sim)
# and `desktop` (::platform_desktop, on libcurl and SQLite, with simulated).
# The program installs beside it (apps/nearmiss); the service, the tests and
# the benchmarks stay out.
include(CMakePackageConfigHelpers)

# Every header of these folders is public: the tests check each compiles on its own.
set(nearmiss_header_dirs engine platform game sim)
set(nearmiss_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/nearmiss)

# One export set a part, installed as ${set_name}.cmake beside the config.
function(nearmiss_export set_name)
  foreach(target IN LISTS ARGN)
    string(REPLACE "nearmiss_" "" short ${target})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${short})
    add_library(nearmiss::${short} ALIAS ${target})
  endforeach()
  install(TARGETS ${ARGN} EXPORT ${set_name} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT ${set_name} NAMESPACE nearmiss:: DESTINATION ${nearmiss_cmake_dir})
endfunction()
nearmiss_export(nearmissTargets nearmiss_engine nearmiss_platform nearmiss_game)
nearmiss_export(nearmissSimulatedTargets nearmiss_platform_simulated nearmiss_sim)
if(NEARMISS_BUILD_DESKTOP)
  nearmiss_export(nearmissDesktopTargets nearmiss_platform_desktop)
endif()

install(DIRECTORY ${nearmiss_header_dirs}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nearmiss
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/nearmiss/content)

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

# A pkg-config file a part, as the CMake package has: nearmiss (the core),
# nearmiss-simulated and nearmiss-desktop, each requiring the one below it.
# Its prefix is relative to the file, so an install under any --prefix finds itself.
file(RELATIVE_PATH nearmiss_pc_up /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" nearmiss_pc_up "${nearmiss_pc_up}")
function(nearmiss_pkg_config name description requires libs)
  set(nearmiss_pc_name ${name})
  set(nearmiss_pc_description "${description}")
  set(nearmiss_pc_requires "${requires}")
  set(nearmiss_pc_libs "${libs}")
  configure_file(cmake/nearmiss.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
# The libraries are static: what they link privately their users link too.
nearmiss_pkg_config(nearmiss "The game logic of nearmiss: engine, platform ports and game"
  "nlohmann_json ${nearmiss_pc_spdlog}RapidJSON"
  "-lnearmiss_game -lnearmiss_platform -lnearmiss_engine -pthread")
nearmiss_pkg_config(nearmiss-simulated
  "The simulated implementations of nearmiss's ports, and the headless level script"
  "nearmiss = ${PROJECT_VERSION}" "-lnearmiss_sim -lnearmiss_platform_simulated")
if(NEARMISS_BUILD_DESKTOP)
  nearmiss_pkg_config(nearmiss-desktop
    "The desktop implementations of nearmiss's ports, on libcurl and SQLite"
    "nearmiss-simulated = ${PROJECT_VERSION} libcurl sqlite3" "-lnearmiss_platform_desktop")
endif()
