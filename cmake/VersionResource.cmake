# vellumo_version_resource(target description): on Windows, gives the
# program a version resource with the project's version, so its file
# properties show which version it is. Elsewhere it does nothing.
function(vellumo_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  set(VELLUMO_RC_NAME ${target})
  set(VELLUMO_RC_DESCRIPTION ${description})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
