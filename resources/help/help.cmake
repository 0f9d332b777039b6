# The help text: tocsal.txt (LF line ends in the repository), with the
# project's version for @PROJECT_VERSION@, becomes CR LF text in Base64,
# compiled as StoredHelpText() of helptext.h. A line that begins with
# "linux| " or "windows| " belongs to that system's text alone: the build
# keeps its own system's lines without the mark and drops the others.
# tocsal_help_sources(out_var) sets out_var to the generated source, for the
# library that carries it.
function(tocsal_help_sources out_var)
  set(readable ${PROJECT_SOURCE_DIR}/resources/help/tocsal.txt)
  set(source ${PROJECT_BINARY_DIR}/resources/help/tocsal.txt)
  if(WIN32)
    set(own windows)
    set(other linux)
  else()
    set(own linux)
    set(other windows)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readable})
  file(READ ${readable} text)
  string(REGEX REPLACE "\n${other}\\| [^\n]*" "" text "${text}")
  string(REPLACE "\n${own}| " "\n" text "${text}")
  # Written only when it changed, so that a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${source} CONTENT "${text}" @ONLY)
  set(output ${PROJECT_BINARY_DIR}/resources/help/helptext.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/resources/help
    COMMAND base64 --crlf --cpp StoredHelpText --include resources/help/helptext.h ${source} ${output}
    DEPENDS base64 ${source}
    COMMENT "Encoding the help text"
    VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()
