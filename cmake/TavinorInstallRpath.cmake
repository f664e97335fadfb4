# Installed programs (bin/) and libraries (lib/) find the project's shared
# libraries in lib/ wherever the prefix is moved to.
file(RELATIVE_PATH tavinor_bin_to_lib
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
set(CMAKE_INSTALL_RPATH "$ORIGIN/${tavinor_bin_to_lib};$ORIGIN")
