# What another project needs to use the installed libraries: the interface
# headers, the Python module, CMake package configuration and pkg-config
# files, and a note on registering the servers.
include(CMakePackageConfigHelpers)

# Every header once, below include/tavinor with the include path the project
# itself uses ("pdfhelp/scrivel.h", "platform/automation/automation.h"), so
# users add include/tavinor and include them the same way.
set(TAVINOR_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/tavinor)
install(FILES pdfhelp/scrivel.h DESTINATION ${TAVINOR_HEADER_DIR}/pdfhelp)
install(FILES platform/automation/automation.h platform/automation/interfaces.h
  DESTINATION ${TAVINOR_HEADER_DIR}/platform/automation)
install(FILES calc/automation/kalvor_interfaces.h DESTINATION ${TAVINOR_HEADER_DIR}/calc/automation)
# The interface descriptions the header expands.
install(DIRECTORY calc/automation/interfaces/ DESTINATION ${TAVINOR_HEADER_DIR}/calc/automation/interfaces
  FILES_MATCHING PATTERN "*.def" PATTERN "*.inc")
install(FILES return_data/automation/rovena_interfaces.h
  DESTINATION ${TAVINOR_HEADER_DIR}/return_data/automation)
# The description files the Rovena interfaces expand.
install(FILES return_data/records/nominatief.def return_data/records/collectief.def
  return_data/records/werknemer.def return_data/records/aangifte.def
  return_data/records/description_begin.inc return_data/records/description_end.inc
  DESTINATION ${TAVINOR_HEADER_DIR}/return_data/records)

# The Python module; a link beside it lets it find libautomation.so without
# a library path (one file, so one copy of the library per process).
set(TAVINOR_PYTHON_DIR ${CMAKE_INSTALL_LIBDIR}/python3/dist-packages
  CACHE STRING "Where the Python module automation is installed (below the prefix)")
install(DIRECTORY python/automation DESTINATION ${TAVINOR_PYTHON_DIR}
  PATTERN __pycache__ EXCLUDE)
install(CODE "
  set(pkg \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAVINOR_PYTHON_DIR}/automation\")
  file(RELATIVE_PATH rel \"\${CMAKE_INSTALL_PREFIX}/${TAVINOR_PYTHON_DIR}/automation\"
       \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libautomation.so\")
  file(CREATE_LINK \"\${rel}\" \"\${pkg}/libautomation.so\" SYMBOLIC)")

# Documentation.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES platform/automation/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME automation-servers.md)

# find_package(Tavinor): imported targets over the installed files.
set(TAVINOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tavinor)
configure_package_config_file(cmake/TavinorConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TavinorConfig.cmake
  INSTALL_DESTINATION ${TAVINOR_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR TAVINOR_HEADER_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TavinorConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TavinorConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/TavinorConfigVersion.cmake DESTINATION ${TAVINOR_CMAKE_DIR})

# pkg-config files; the prefix is worked out from the file's own place.
file(RELATIVE_PATH TAVINOR_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TAVINOR_PC_TO_PREFIX "${TAVINOR_PC_TO_PREFIX}")
foreach(pc tavinor-automation tavinor-scrivel tavinor-kalvor tavinor-rovena)
  configure_file(cmake/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The servers are registered per user, so the install step does not do it
# (it would write into the registry of whoever runs the install).
install(CODE "
  message(STATUS \"Register the servers for your user with:\")
  message(STATUS \"  \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/regsvr register \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/libkalvor.so \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/librovena.so\")")
