# SPDX-License-Identifier: GPL-3.0-or-later
# How the project's targets are made: the warnings and Qt's strict forms every target builds with,
# and the walls between the libraries of src/ (see CONTRIBUTING.md).

# The warnings (errors with KT_WERROR) and Qt's strict forms: no silent byte-array/text or
# text/URL conversions. Every target of the project links it PRIVATE: kt_library() and kt_program()
# do, and kt_add_test() in tests/.
add_library(kt_warnings INTERFACE)
target_compile_options(kt_warnings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
                                             $<$<BOOL:${KT_WERROR}>:-Werror>)
target_compile_definitions(kt_warnings INTERFACE QT_NO_CAST_FROM_BYTEARRAY QT_NO_CAST_TO_ASCII
                                                 QT_NO_URL_CAST_FROM_STRING)

# kt_library(<target> <folder>): a library of src/<folder>. Its headers are included as
# "<folder>/name.h", by itself and by what links it, and by nothing else: the include folder it
# exposes holds only a link to its own source folder (the logic library and its "…ui" part share
# their folder's). It builds with the warnings.
function(kt_library target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PRIVATE kt_warnings)
endfunction()

# kt_program(<target>...): a program, tool, benchmark or helper library outside src/, built with
# the warnings.
function(kt_program)
  foreach(target ${ARGN})
    target_link_libraries(${target} PRIVATE kt_warnings)
  endforeach()
endfunction()

# Every target made without kt_library(), kt_program() or kt_add_test() gets the warnings all the
# same, and a note that names it.
function(kt_warn_everywhere dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" OR type MATCHES "_LIBRARY$" AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT "kt_warnings" IN_LIST links)
        message(AUTHOR_WARNING "${target} (${dir}) is made without kt_library()/kt_program(): "
                               "given the project's warnings here; see CONTRIBUTING.md")
        target_link_libraries(${target} PRIVATE kt_warnings)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kt_warn_everywhere(${sub})
  endforeach()
endfunction()
