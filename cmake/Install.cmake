# Installation: the program, its libraries and help file in one folder of their own,
# with a link on the PATH; a Debian package built with CPack.
include(GNUInstallDirs)
set(ZNDR_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/zandor)

# Everything in the folder finds its neighbours through $ORIGIN, in the build tree as well, so
# that a copied or moved folder runs, and no install rewrites a build folder's path into the files
# (which would make them depend on where they were built).
set(installed zndr zndr_component VLVer zndr-regsvr)
set_target_properties(${installed} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS ${installed}
        RUNTIME DESTINATION ${ZNDR_INSTALL_FOLDER}
        LIBRARY DESTINATION ${ZNDR_INSTALL_FOLDER}
        NAMELINK_SKIP)
install(FILES ${CMAKE_BINARY_DIR}/bin/zndr.hlp DESTINATION ${ZNDR_INSTALL_FOLDER})

# A stripped install (cpack, cmake --install --strip) also drops the compiler's notes, as Debian's
# own packages do.
foreach(target ${installed})
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZNDR_INSTALL_FOLDER}/$<TARGET_FILE_NAME:${target}>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()
    ")
endforeach()

# The link on the PATH, in the games folder (ZNDR_INSTALL_GAMESDIR, set up with the desktop entry).
file(RELATIVE_PATH zndr_link_target /${ZNDR_INSTALL_GAMESDIR} /${ZNDR_INSTALL_FOLDER}/zndr)
install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZNDR_INSTALL_GAMESDIR}/zndr\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZNDR_INSTALL_GAMESDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${zndr_link_target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${zndr_link_target}\")
")

# Manual pages and the package's changelog, compressed without name or time stamp so that
# every build makes the same bytes.
set(ZNDR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zandor)
set(compressed)
foreach(source man/zndr.6 man/zndr-regsvr.8 doc/changelog)
    get_filename_component(name ${source} NAME)
    set(gz ${CMAKE_BINARY_DIR}/doc/${name}.gz)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
        COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/assets/${source} ${gz}
        DEPENDS ${PROJECT_SOURCE_DIR}/assets/${source}
        VERBATIM)
    list(APPEND compressed ${gz})
endforeach()
add_custom_target(zndr_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/doc/zndr.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/doc/zndr-regsvr.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${PROJECT_SOURCE_DIR}/assets/doc/copyright
        DESTINATION ${ZNDR_DOC_DIR})

# Everything the package holds, without the tests: what a packaging-only build makes.
add_custom_target(zndr_package_files DEPENDS ${installed} zndr_help_file zndr_icons zndr_docs)

# Register the installed control library in the machine-wide layer, as an installer would.
# A staged install (DESTDIR, as when packaging) leaves that to the package's own script.
install(CODE "
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
        set(folder \"\${CMAKE_INSTALL_PREFIX}/${ZNDR_INSTALL_FOLDER}\")
        execute_process(COMMAND \"\${folder}/zndr-regsvr\" --machine \"\${folder}/VLVer.ocx\"
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(WARNING \"Could not register \${folder}/VLVer.ocx machine-wide\")
        endif()
    endif()
")

# make package: a .deb installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandor)
set(CPACK_PACKAGE_VERSION 1.01)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "Velmora <zandor@velmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Click-speed game with a Japanese user interface")
set(CPACK_PACKAGE_DESCRIPTION [[
Zandor is a small click-speed game for one player. Start a game, wait for
the three-second countdown, then click the big button as often as you can
for ten seconds. The count, the seconds left and the best record are shown
as seven-segment digits; beat the record and the game keeps your name.

The game comes with its version-information control library and the tool
zndr-regsvr that registers it.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_FILE_NAME zandor_1.01_amd64)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora.example/")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libxcb1, qt6-qpa-plugins, qt6-translations-l10n, fonts-monapo, xdg-utils")
# The maintainer scripts name the folder the package installs; DPKG_ROOT when dpkg works on
# another root without chroot.
set(ZNDR_DEB_FOLDER ${CPACK_PACKAGING_INSTALL_PREFIX}/${ZNDR_INSTALL_FOLDER})
if(ZNDR_MACHINE_REGISTRY)
    set(ZNDR_DEB_REGISTRY ${ZNDR_MACHINE_REGISTRY})
else()
    set(ZNDR_DEB_REGISTRY ${ZNDR_DEB_FOLDER}/components.json)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA)
foreach(script postinst prerm postrm)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/deb/${script} ${CMAKE_BINARY_DIR}/deb/${script}
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                   GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/deb/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
