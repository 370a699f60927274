# Run by cpack on the package's staging folder before the package is made,
# to put the files where Debian has them:
#   the demo in games/ (where a Debian game lives; it still finds its data in
#   ../share/tarve), tarvedat staying in bin/, and the desktop entry starting
#   it by its whole path (games/ is on a user's PATH, but not on every
#   launcher's);
#   the programs without the compiler's .comment and .note sections (as
#   dh_strip leaves them);
#   the manual pages compressed (gzip -9n, so the package is the same from
#   build to build);
#   the changelog in share/doc/tarve (a native package's name, changelog.gz).
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${root}/bin/tarve")
  message(FATAL_ERROR "no bin/tarve in ${root}")
endif()
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/bin/tarve" "${root}/games/tarve")
set(entry "${root}/share/applications/tarve.desktop")
file(READ "${entry}" text)
string(REGEX REPLACE "\nExec=tarve\n" "\nExec=${CPACK_PACKAGING_INSTALL_PREFIX}/games/tarve\n" changed "${text}")
if(changed STREQUAL text)
  message(FATAL_ERROR "no Exec=tarve in ${entry}")
endif()
file(WRITE "${entry}" "${changed}")

foreach(program IN ITEMS games/tarve bin/tarvedat)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${root}/${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${program} failed")
  endif()
endforeach()

function(gzip file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

file(GLOB pages "${root}/share/man/man[1-9]/*.[1-9]")
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${root}/share/man")
endif()
foreach(page IN LISTS pages)
  gzip("${page}")
endforeach()

configure_file("${CPACK_TARVE_CHANGELOG}" "${root}/share/doc/${CPACK_PACKAGE_NAME}/changelog" COPYONLY)
gzip("${root}/share/doc/${CPACK_PACKAGE_NAME}/changelog")
