# The help text: tocsal.txt (LF line ends in the repository), with the
# project's version for @PROJECT_VERSION@, becomes CR LF text in Base64,
# compiled as StoredHelpText() of helptext.h.
# tocsal_help_sources(out_var) sets out_var to the generated source, for the
# library that carries it.
function(tocsal_help_sources out_var)
  set(source ${PROJECT_BINARY_DIR}/resources/help/tocsal.txt)
  configure_file(${PROJECT_SOURCE_DIR}/resources/help/tocsal.txt ${source} @ONLY)
  set(output ${PROJECT_BINARY_DIR}/resources/help/helptext.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/resources/help
    COMMAND base64 --crlf --cpp StoredHelpText --include resources/help/helptext.h ${source} ${output}
    DEPENDS base64 ${source}
    COMMENT "Encoding the help text"
    VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()
