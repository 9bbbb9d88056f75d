# Installation: the program, its libraries and help file in one folder of their own,
# with a link on the PATH; a Debian package built with CPack.
include(GNUInstallDirs)
set(ZNDR_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/zandor)

# Everything in the folder finds its neighbours through $ORIGIN, in the build tree as well,
# so that a copied or moved folder runs.
set(installed zndr zndr_platform zndr_component VLVer zndr-regsvr)
set_target_properties(${installed} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS ${installed}
        RUNTIME DESTINATION ${ZNDR_INSTALL_FOLDER}
        LIBRARY DESTINATION ${ZNDR_INSTALL_FOLDER}
        NAMELINK_SKIP)
install(FILES ${CMAKE_BINARY_DIR}/bin/zndr.hlp DESTINATION ${ZNDR_INSTALL_FOLDER})
install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zndr\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"../${ZNDR_INSTALL_FOLDER}/zndr\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ../${ZNDR_INSTALL_FOLDER}/zndr\")
")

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
set(CPACK_PACKAGE_DESCRIPTION "Zandor counts how often you click its big button in ten seconds and keeps the best record.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_FILE_NAME zandor_1.01_amd64)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://velmora.example/")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libxcb1, qt6-qpa-plugins, qt6-translations-l10n, fonts-monapo, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/deb/postinst ${PROJECT_SOURCE_DIR}/cmake/deb/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
