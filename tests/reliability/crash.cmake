# Kills during saves: crash_saver is a launched game that saves its record in
# a loop; a test in reliability_tests kills it with SIGKILL again and again
# and reads what is left on disk.
add_executable(crash_saver ${CMAKE_CURRENT_SOURCE_DIR}/reliability/crash/saver.cpp)
target_compile_options(crash_saver PRIVATE ${GLOAM_WARNINGS})
target_link_libraries(crash_saver PRIVATE gloam_app)
if(TARGET reliability_tests)
  add_dependencies(reliability_tests crash_saver)
  target_compile_definitions(reliability_tests PRIVATE GLOAM_CRASH_SAVER="$<TARGET_FILE:crash_saver>")
endif()
