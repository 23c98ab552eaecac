# What an installed Ledra brings besides its programs (manual pages, shell completion, AppStream
# metadata, the Debian documentation files), and the Debian package made of it by CPack.

# Manual pages are installed compressed, as Debian's tools expect; gzip -n keeps the package
# reproducible (no name or time stamp inside).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(ledra_compressed)
foreach(source data/man/ledra.1 data/man/ledra-cli.1 data/doc/changelog)
  get_filename_component(name ${source} NAME)
  set(out ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
                     COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/${source} > ${out}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND ledra_compressed ${out})
endforeach()
add_custom_target(ledra_compressed_docs ALL DEPENDS ${ledra_compressed})

install(FILES ${CMAKE_BINARY_DIR}/compressed/ledra.1.gz ${CMAKE_BINARY_DIR}/compressed/ledra-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/completion/ledra-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES data/com.quorvane.ledra.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The worked example of the README's transaction import: a donor database's file and its map.
install(FILES data/examples/donors.csv data/examples/donors.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/ledra/examples)
install(FILES data/doc/copyright ${CMAKE_BINARY_DIR}/compressed/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ledra)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ledra)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane <ledra@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "books and campaign finance reports of political committees")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.org/ledra)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time does not
# show there: the embedded Firebird engine, Qt's Firebird driver and window-system plugins, and the
# fonts the report is laid out in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "firebird3.0-server-core, libqt6sql6-ibase, qt6-qpa-plugins, fonts-dejavu-core")
# CPack puts the summary first and indents every line of this by one blank.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ledra is the desktop program with which the treasurer of a political
committee keeps the committee's books, checks contributions against the
statutory caps, produces the periodic campaign finance report (summary pages
and schedules, previewed, printed or saved as PDF) and files it with the
county's web service. One installation holds any number of committees.
.
The books are kept in a Firebird database that runs inside the program, or
on a Firebird server shared by several workstations. ledra-cli reaches the
same books from the command line.")
include(CPack)
