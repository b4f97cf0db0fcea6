# Runs check_fixture.cmake in its own cmake and compares what it says with the offences
# planted in the fixture.
execute_process(
  COMMAND ${COMMAND} -DCHECK=${CHECK} -DFIXTURE=${FIXTURE}
          -P ${CMAKE_CURRENT_LIST_DIR}/check_fixture.cmake
  RESULT_VARIABLE status ERROR_VARIABLE said OUTPUT_VARIABLE said_out)
string(APPEND said "${said_out}")
if(status EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree with offences:\n${said}")
endif()
set(expected
    "protocol/core.h:3: includes \"ui/window.h\"; protocol/ may use protocol"
    "app/controller.h:6: includes \"ui/window.h\"; app/ may use protocol, app"
    "cli/tool.cpp:2: includes \"app/controller.h\"; cli/ may use cli, protocol, app/settings.h")
foreach(line ${expected})
  string(FIND "${said}" "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the layer check did not say \"${line}\":\n${said}")
  endif()
endforeach()
string(REGEX MATCHALL "\\.(h|cpp):[0-9]+: includes" offences "${said}")
list(LENGTH offences count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "the layer check named ${count} offences, not 3:\n${said}")
endif()
message(STATUS "the layer check names the 3 offences")
