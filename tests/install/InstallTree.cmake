# Installs the build into a scratch root with DESTDIR, checks that the
# programs, their manual pages and bash completion, the desktop entry and the
# icon are there, and starts the installed programs.
# Run as: cmake -DBUILD_DIR=... -DSCRATCH=... -DVERSION=... -P InstallTree.cmake
file(REMOVE_RECURSE "${SCRATCH}")
set(ENV{DESTDIR} "${SCRATCH}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

set(expected usr/bin/vellumo-cli usr/bin/vqpdf
    usr/share/man/man1/vellumo-cli.1.gz usr/share/man/man1/vqpdf.1.gz
    usr/share/bash-completion/completions/vellumo-cli usr/share/bash-completion/completions/vqpdf)
if(EXISTS "${BUILD_DIR}/app/vellumo")
  list(APPEND expected usr/bin/vellumo usr/share/man/man1/vellumo.1.gz
       usr/share/applications/vellumo.desktop usr/share/icons/hicolor/scalable/apps/vellumo.svg)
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
# Each installed program answers --version with its name and the project's
# version, without a display.
foreach(program vellumo-cli vqpdf vellumo)
  if(EXISTS "${SCRATCH}/usr/bin/${program}")
    execute_process(COMMAND "${SCRATCH}/usr/bin/${program}" --version
                    RESULT_VARIABLE code OUTPUT_VARIABLE shown)
    if(NOT code EQUAL 0 OR NOT shown STREQUAL "${program} ${VERSION}\n")
      message(FATAL_ERROR "installed ${program} --version: exit ${code}: ${shown}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
