# Run by CPack on the staged installation: the executables lose their
# .comment section (the compilers' names and versions), as dh_strip does.
find_program(QS_OBJCOPY objcopy REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/libexec/*")
foreach(executable IN LISTS staged)
  execute_process(COMMAND ${QS_OBJCOPY} --remove-section=.comment ${executable} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
