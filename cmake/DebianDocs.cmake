# Run by CPack on the staged files before it makes the Debian package:
# Debian keeps man pages and the changelog gzipped, without a time stamp.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB_RECURSE pages ${root}/share/man/*.[1-9])
file(COPY_FILE ${CPACK_TOCSAL_CHANGELOG} ${root}/share/doc/tocsal/changelog)
foreach(file ${pages} ${root}/share/doc/tocsal/changelog)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
