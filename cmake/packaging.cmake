# Installation layout and the Debian package: programs, manual pages, desktop entry, icons,
# D-Bus service file, the shipped skins and the package's documents.
include(GNUInstallDirs)

install(TARGETS xingzhou xingzhou-find RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/xingzhou.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/xingzhou.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/xingzhou.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# "Show in folder" of other programs starts us through the session bus. The file names the
# program by its full path, which is known only at install time (a package installs to /usr
# whatever prefix the build was configured with).
install(CODE "set(XZ_BINDIR \"${CMAKE_INSTALL_BINDIR}\")\nset(XZ_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(CODE [[
    set(_services "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${XZ_DATADIR}/dbus-1/services")
    file(MAKE_DIRECTORY "${_services}")
    file(WRITE "${_services}/xingzhou-filemanager1.service"
         "[D-BUS Service]\nName=org.freedesktop.FileManager1\n"
         "Exec=${CMAKE_INSTALL_PREFIX}/${XZ_BINDIR}/xingzhou\n")
    message(STATUS "Installing: ${_services}/xingzhou-filemanager1.service")
]])
# A stripped install (the package) also drops the compiler's .comment and .note sections, as
# Debian's own packaging tools do.
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(_program xingzhou xingzhou-find)
            execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${XZ_BINDIR}/${_program}")
        endforeach()
    endif()
]])
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/skin/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xingzhou/skin FILES_MATCHING PATTERN "*.kezskin")
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/package/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME xingzhou)

# Manual pages and the changelog are installed compressed, without a time stamp in the gzip
# header (the same sources give the same package).
set(_xz_compressed)
foreach(source man/xingzhou.1 man/xingzhou-find.1 package/changelog)
    get_filename_component(_name ${source} NAME)
    set(_copy ${CMAKE_BINARY_DIR}/compressed/${_name})
    add_custom_command(OUTPUT ${_copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/${source} ${_copy}
        COMMAND gzip -n -9 -f ${_copy}
        DEPENDS ${CMAKE_SOURCE_DIR}/resources/${source} VERBATIM)
    list(APPEND _xz_compressed ${_copy}.gz)
endforeach()
add_custom_target(xz_compressed_docs ALL DEPENDS ${_xz_compressed})
install(FILES ${CMAKE_BINARY_DIR}/compressed/xingzhou.1.gz
              ${CMAKE_BINARY_DIR}/compressed/xingzhou-find.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/compressed/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME xingzhou)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "星舟文件工坊开发组 <dev@xingzhou.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tabbed file manager with a built-in file search")
# Lines of the long description stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "星舟文件工坊 is a tabbed file manager for the Linux desktop with a\n\
Chinese user interface, saved folder tabs, mouse gestures, skins and a\n\
built-in file search engine (also usable from the command line as\n\
xingzhou-find).")
set(CPACK_PACKAGE_INSTALL_DIRECTORY xingzhou)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Shared-library dependencies are computed from the programs; the rest is what they need at
# run time: the display plugin, Chinese fonts, file icons and the MIME database. Recommended:
# the Wayland display plugin (without it a Wayland session runs the program through
# XWayland), Qt's Chinese texts and the desktop's opener tools.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk, adwaita-icon-theme, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, xdg-utils")
include(CPack)
