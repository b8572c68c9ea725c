# The folders use each other in one direction: a folder includes headers of,
# and links the libraries of, only the folders listed above it in the README's
# table. Run as a script: cmake -DSOURCE_DIR=<tree> -P folderorder.cmake.
cmake_minimum_required(VERSION 3.25)

# A row names its folder as `name/`, or as `name/<folder>/` for a folder of
# one subfolder per folder above (the tests).
file(STRINGS ${SOURCE_DIR}/README.md rows REGEX "^\\| `[a-z_]+/(<folder>/)?` \\|")
set(order "")
foreach(row ${rows})
  string(REGEX REPLACE "^\\| `([a-z_]+)/.*" "\\1" folder "${row}")
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder})
    list(APPEND order ${folder})
  endif()
endforeach()
list(LENGTH order count)
if(count LESS 2)
  message(FATAL_ERROR "no folder table found in ${SOURCE_DIR}/README.md")
endif()

# Which folder makes each of our build targets.
foreach(folder ${order})
  file(GLOB_RECURSE lists ${SOURCE_DIR}/${folder}/CMakeLists.txt)
  set(text_${folder} "")
  foreach(f ${lists})
    file(READ ${f} t)
    string(APPEND text_${folder} "${t}\n")
  endforeach()
  string(REGEX MATCHALL "(orv_library|orv_module|add_library|add_executable|add_custom_target)\\([A-Za-z0-9_]+"
         defs "${text_${folder}}")
  foreach(d ${defs})
    string(REGEX REPLACE ".*\\(" "" target "${d}")
    set(home_${target} ${folder})
  endforeach()
endforeach()

set(faults "")
set(index 0)
foreach(folder ${order})
  list(SUBLIST order 0 ${index} above)
  math(EXPR index "${index} + 1")

  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.cc ${SOURCE_DIR}/${folder}/*.inc)
  foreach(f ${sources})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(inc ${includes})
      string(REGEX REPLACE "^[^\"]*\"([a-z_]+)/.*" "\\1" used "${inc}")
      if(NOT used STREQUAL folder AND NOT used IN_LIST above AND IS_DIRECTORY ${SOURCE_DIR}/${used})
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        string(STRIP "${inc}" inc)
        list(APPEND faults "${rel}: ${inc} (${used}/ is not above ${folder}/)")
      endif()
    endforeach()
  endforeach()

  string(REGEX MATCHALL "(target_link_libraries|add_dependencies|orv_library|orv_module)\\([^)]*\\)"
         calls "${text_${folder}}")
  string(REGEX MATCHALL "[A-Za-z0-9_]+" words "${calls}")
  list(REMOVE_DUPLICATES words)
  foreach(w ${words})
    if(DEFINED home_${w})
      set(used ${home_${w}})
      if(NOT used STREQUAL folder AND NOT used IN_LIST above)
        list(APPEND faults "${folder}/CMakeLists.txt: ${w} (${used}/ is not above ${folder}/)")
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "A folder uses one listed after it in the README's table:\n  ${text}")
endif()
list(JOIN order " " text)
message(STATUS "folders in order: ${text}")
