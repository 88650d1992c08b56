# What an install adds to the program and its share folder, and the Debian package: `cpack -G DEB`
# in a built tree (scripts/package).

# The manual page and, in the package's documentation folder, its changelog and copyright, the
# compressed ones as Debian wants them (gzip -n: the same bytes at every build).
find_program(ZK_GZIP gzip REQUIRED)
set(zk_docs ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${zk_docs}/zk470.1.gz ${zk_docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zk_docs}
  COMMAND ${ZK_GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/man/zk470.1 > ${zk_docs}/zk470.1.gz
  COMMAND ${ZK_GZIP} -9nc ${CMAKE_SOURCE_DIR}/data/doc/changelog > ${zk_docs}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/data/man/zk470.1 ${CMAKE_SOURCE_DIR}/data/doc/changelog)
add_custom_target(zk470-docs ALL DEPENDS ${zk_docs}/zk470.1.gz ${zk_docs}/changelog.gz)
if(TARGET zk470)
  # Packing builds the program alone; what the install takes besides it comes with it.
  add_dependencies(zk470 zk470-docs)
endif()
install(FILES ${zk_docs}/zk470.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Versions without a Debian revision are the maker's own: their changelog is changelog.gz.
install(FILES ${zk_docs}/changelog.gz ${CMAKE_SOURCE_DIR}/data/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The installed desktop entry starts the program by its full path: an install into ~/.local must
# work whether or not ~/.local/bin is on the desktop's PATH. Quoted as DesktopExecLine does.
if(ZK_WITH_QT)
  install(CODE [[
  get_filename_component(zk_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  set(zk_entry "$ENV{DESTDIR}${zk_prefix}/share/applications/zk470.desktop")
  set(zk_program "${zk_prefix}/bin/zk470")
  if(zk_program MATCHES "[] \t\"'\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\\\\\" zk_program "${zk_program}")
    string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" zk_program "${zk_program}")
    set(zk_program "\"${zk_program}\"")
  endif()
  string(REPLACE "%" "%%" zk_program "${zk_program}")
  file(READ "${zk_entry}" zk_text)
  # A literal replacement: a regex one would take the quoting's backslashes as its own.
  string(REGEX MATCH "\nExec=[^\n]*" zk_exec "${zk_text}")
  string(REPLACE "${zk_exec}" "\nExec=${zk_program} %f" zk_text "${zk_text}")
  file(WRITE "${zk_entry}" "${zk_text}")
  ]])
endif()

set(CPACK_PACKAGE_NAME zk470)
set(CPACK_PACKAGE_VERSION 2.04)
set(CPACK_PACKAGE_VENDOR "KESTROVA AG")
set(CPACK_PACKAGE_CONTACT "KESTROVA AG <support@kestrova.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZK-470 Holter ECG workstation")
# Lines of at most 80 characters, as the package's long description wants them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Opens 24-48 hour ECG recordings (.QRS), analyses them beat by beat, lets
the physician review and correct the analysis, and prints, exports or
sends the findings.")
# The install runs with the package's own prefix (the desktop entry names it) and DESTDIR.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The libraries the program links (Qt's X11 platform plugin among them) are found by
# dpkg-shlibdeps; what it loads or runs by name is listed here: the fonts of the reports and
# screens, Qt's own translations of its dialogs, the desktop's file type database and the mail and
# file-opening helpers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-liberation2, qt6-translations-l10n, shared-mime-info, desktop-file-utils, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
