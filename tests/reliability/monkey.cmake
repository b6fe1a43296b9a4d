# Random play in CI: two seeded monkey runs, one from a fresh install and one
# from a veteran's save (power-ups unlocked), and a short soak of the bot.
# The long runs are tests/reliability/monkey-long.sh and the soak command in
# README.md beside them; keep these well under two minutes in the sanitizer build.
set(_monkey_work ${CMAKE_CURRENT_BINARY_DIR}/reliability)
set(_monkey_script ${CMAKE_CURRENT_SOURCE_DIR}/reliability/monkey_run.cmake)
set(_monkey_runs
  "monkey_fresh|--monkey 1 --events 15000|"
  "monkey_veteran|--monkey 2 --events 15000|${CMAKE_CURRENT_SOURCE_DIR}/reliability/veteran.settings.dat"
  "soak_short|--bot-rounds 20|")
foreach(run ${_monkey_runs})
  string(REPLACE "|" ";" parts "${run}")
  list(GET parts 0 name)
  list(GET parts 1 args)
  list(GET parts 2 save)
  add_test(NAME reliability.${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:gloamhollow>
                   -DWORK=${_monkey_work}/${name} -DASSETS=${GLOAM_ASSET_DIR}
                   -DSAVE=${save} "-DARGS=${args}" -P ${_monkey_script})
  set_tests_properties(reliability.${name} PROPERTIES TIMEOUT 300 LABELS reliability)
endforeach()

# The checker's unit tests drive the game through the game tests' fixture.
if(TARGET reliability_tests)
  target_sources(reliability_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/game/fixture.cpp)
  target_compile_definitions(reliability_tests PRIVATE
    GLOAM_VETERAN_SAVE="${CMAKE_CURRENT_SOURCE_DIR}/reliability/veteran.settings.dat")
endif()
