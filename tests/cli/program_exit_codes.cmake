# The real hexlift-cli (hexlift-cli.exe under Wine), as a user starts it, without a device: its
# exit codes for the cases that need none.
# cmake -DPROGRAM=... [-DEMULATOR=...] -DSTANDIN=TRUE|FALSE -P program_exit_codes.cmake
function(expect code output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ENVIRONMENT} ${EMULATOR} ${PROGRAM} ${ARGN}
                  INPUT_FILE ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL code)
    message(FATAL_ERROR "hexlift-cli ${ARGN}: exit ${result}, not ${code}\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${output}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "hexlift-cli ${ARGN} does not say \"${output}\":\n${out}${err}")
  endif()
  message(STATUS "hexlift-cli ${ARGN}: exit ${code}")
endfunction()

set(ENVIRONMENT HEXLIFT_ALLOW_STANDIN_FIRMWARE=1 NO_COLOR=1)
expect(0 "hexlift-cli 1.0b9" --version)
expect(0 "carries firmware " --version)
expect(0 "Exit status:" --help)
expect(0 "--wait SECONDS" upgrade --help)
expect(3 "--frobnicate" status --frobnicate)
expect(3 "hexlift-cli: unknown command 'frobnicate'" frobnicate)
expect(3 "--wait" status --wait)
expect(3 "hexlift-cli: --wait takes a whole number of seconds" status --wait abc)
# Its input is a file: no one to ask.
expect(3 "--yes" upgrade)
expect(2 "no R-482-6 in bootloader mode found" list)
expect(2 "no R-482-6 in bootloader mode found" status)
# A folder that holds no report. Wine gives a Windows program its prefix's own LOCALAPPDATA,
# whatever the environment says, and the wizard's tests keep their reports there: under Wine the
# case is left to the command line's own tests (CliOutcomes.NoReport), which choose the folder.
if(NOT EMULATOR)
  set(ENVIRONMENT NO_COLOR=1 XDG_STATE_HOME=${CMAKE_CURRENT_LIST_DIR}/no-reports-here)
  expect(2 "no report kept yet" report)
endif()
if(STANDIN)
  set(ENVIRONMENT NO_COLOR=1)
  expect(4 "refused" upgrade --yes)
endif()
