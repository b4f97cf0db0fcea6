# SPDX-License-Identifier: GPL-3.0-or-later
#
# velmora_check_layers(SOURCE_DIR dir
#                      LAYERS lowest ... highest
#                      [PROGRAM folder USES item...]...)
#
# Fails the configure when a file includes a header of a layer it must not use: a layer
# may include its own headers and those of the layers before it in LAYERS; a PROGRAM
# folder its own and those named after USES, each a folder ("serial") or one header
# ("app/file_locations.h"). Only `#include "folder/..."` lines naming one of these folders
# are looked at; folders that are neither (tests/, bench/) may include anything. Every
# offending line is named with its file and line number.
function(velmora_check_layers)
  set(source_dir "")
  set(folders "")
  set(mode "")
  set(program "")
  foreach(argument ${ARGN})
    if(argument MATCHES "^(SOURCE_DIR|LAYERS|PROGRAM|USES)$")
      set(mode ${argument})
    elseif(mode STREQUAL "SOURCE_DIR")
      set(source_dir ${argument})
    elseif(mode STREQUAL "LAYERS")
      # Each layer may use every layer listed before it, and itself.
      list(APPEND below ${argument})
      list(APPEND folders ${argument})
      set(uses_${argument} ${below})
    elseif(mode STREQUAL "PROGRAM")
      set(program ${argument})
      list(APPEND folders ${argument})
      set(uses_${program} ${program})
    elseif(mode STREQUAL "USES")
      list(APPEND uses_${program} ${argument})
    endif()
  endforeach()

  get_filename_component(source_dir "${source_dir}" ABSOLUTE)
  set(problems "")
  foreach(folder ${folders})
    file(GLOB_RECURSE files LIST_DIRECTORIES false
         ${source_dir}/${folder}/*.h ${source_dir}/${folder}/*.hpp
         ${source_dir}/${folder}/*.cpp ${source_dir}/${folder}/*.cc)
    list(SORT files)
    foreach(file ${files})
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9_]+/")
      foreach(include_line ${includes})
        string(REGEX MATCH "\"(([A-Za-z0-9_]+)/[^\"]*)\"" ignored "${include_line}")
        set(header ${CMAKE_MATCH_1})
        set(target_folder ${CMAKE_MATCH_2})
        list(FIND folders ${target_folder} known)
        list(FIND uses_${folder} ${target_folder} folder_allowed)
        list(FIND uses_${folder} ${header} header_allowed)
        if(known EQUAL -1 OR NOT folder_allowed EQUAL -1 OR NOT header_allowed EQUAL -1)
          continue()
        endif()
        # The line number, counted only for an offending line.
        file(READ ${file} text)
        string(FIND "${text}" "${include_line}" offset)
        string(SUBSTRING "${text}" 0 ${offset} before)
        string(REGEX MATCHALL "\n" newlines "${before}")
        list(LENGTH newlines line)
        math(EXPR line "${line} + 1")
        file(RELATIVE_PATH shown ${source_dir} ${file})
        string(REPLACE ";" ", " allowed "${uses_${folder}}")
        string(APPEND problems
               "\n  ${shown}:${line}: includes \"${header}\"; ${folder}/ may use ${allowed}")
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "A file includes a header its layer must not use:${problems}")
  endif()
endfunction()
