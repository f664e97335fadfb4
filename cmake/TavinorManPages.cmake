# Manual pages of the programs, made at build time from their --help texts
# (help2man, where present) and installed in share/man/man1.
find_program(HELP2MAN_EXECUTABLE help2man)
if(NOT HELP2MAN_EXECUTABLE)
  message(STATUS "help2man not found: the manual pages are short ones")
  set(HELP2MAN_EXECUTABLE "")
endif()

set(tavinor_man_pages)
# tavinor_man_page(TARGET NAME DESCRIPTION)
function(tavinor_man_page target name description)
  if(NOT TARGET ${target})
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/manpage.sh "${HELP2MAN_EXECUTABLE}" $<TARGET_FILE:${target}> ${name}
            "${description}" ${PROJECT_VERSION} ${page}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/manpage.sh
    COMMENT "Manual page ${name}.1"
    VERBATIM)
  set(tavinor_man_pages ${tavinor_man_pages} ${page} PARENT_SCOPE)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

tavinor_man_page(kalvor kalvor "compute payslips with the Kalvor wage-tax automation server")
tavinor_man_page(rovena_client rovena "build, store and list wage-tax returns with the Rovena automation server")
tavinor_man_page(regsvr regsvr "register and unregister in-process automation servers")
tavinor_man_page(wagetax-table wagetax-table "print the monthly wage tax of sample wages per year")
tavinor_man_page(tavinorbackup-cli tavinorbackup-cli "make, list, restore and send backups of the payroll data")
tavinor_man_page(tavinorbackup tavinorbackup "backup tool window of the payroll data")
tavinor_man_page(morvel morvel "news and update viewer of the payroll package")
tavinor_man_page(pdfdemo pdfdemo "demo host of the Scrivel PDF helper library")
tavinor_man_page(payslip_pdf payslip_pdf "write payslips as a PDF from kalvor's results")
add_custom_target(man_pages ALL DEPENDS ${tavinor_man_pages})
