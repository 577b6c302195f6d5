# Adds each listed subfolder that has a CMakeLists.txt, so a subsystem's
# parts can grow one folder at a time.
function(kelvarin_add_subdirs)
  foreach(sub ${ARGN})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt")
      add_subdirectory(${sub})
    endif()
  endforeach()
endfunction()
