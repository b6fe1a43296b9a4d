# One CI run of the monkey or the soak bot in a fresh work directory:
#   cmake -DPROGRAM=... -DWORK=... -DASSETS=... [-DSAVE=FILE] -DARGS="--monkey 1 --events 15000" -P monkey_run.cmake
# SAVE, when given, is the settings file the game launches with. The
# program's output is shown; a failure's replay stays in WORK.
separate_arguments(ARGS)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data)
if(SAVE)
  file(COPY_FILE ${SAVE} ${WORK}/data/settings.dat)
endif()
execute_process(
  COMMAND ${PROGRAM} --headless ${ARGS} --data-dir ${WORK}/data --clock 1700000000
          --assets ${ASSETS} --out ${WORK}
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "exit ${code}; see ${WORK}")
endif()
file(REMOVE_RECURSE ${WORK})
