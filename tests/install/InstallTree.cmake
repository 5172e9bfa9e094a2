# Installs the build into a scratch root with DESTDIR, checks that the
# programs, the desktop entry and the icon are there, and starts the installed
# vellumo-cli. Run as: cmake -DBUILD_DIR=... -DSCRATCH=... -P InstallTree.cmake
file(REMOVE_RECURSE "${SCRATCH}")
set(ENV{DESTDIR} "${SCRATCH}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

set(expected usr/bin/vellumo-cli usr/bin/vqpdf)
if(EXISTS "${BUILD_DIR}/app/vellumo")
  list(APPEND expected usr/bin/vellumo usr/share/applications/vellumo.desktop
       usr/share/icons/hicolor/scalable/apps/vellumo.svg)
endif()
foreach(file ${expected})
  if(NOT EXISTS "${SCRATCH}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND "${SCRATCH}/usr/bin/vellumo-cli" --help
                RESULT_VARIABLE code OUTPUT_VARIABLE help)
if(NOT code EQUAL 0 OR NOT help MATCHES "-e - ")
  message(FATAL_ERROR "installed vellumo-cli --help: exit ${code}\n${help}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
