# Compiles one include with a layer's include path (INCLUDES, "|"-separated)
# and checks the outcome: EXPECT=found or EXPECT=missing (GCC says "No such
# file", clang "file not found").
#   cmake -DCXX=c++ -DINCLUDES=a|b -DHEADER=game/shell/Timer.h -DEXPECT=missing
#         -DOUT=dir -P probe.cmake
string(REPLACE "|" ";" dirs "${INCLUDES}")
set(flags)
foreach(dir IN LISTS dirs)
  list(APPEND flags "-I${dir}")
endforeach()
# Probes of one header from different layers run in parallel: each gets a
# file of its own, or one could compile another's half-written file.
string(MD5 layer "${INCLUDES}")
string(MAKE_C_IDENTIFIER "${HEADER}" name)
string(SUBSTRING "${layer}" 0 8 layer)
set(name "${name}_${layer}")
file(WRITE ${OUT}/${name}.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${flags} ${OUT}/${name}.cpp
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(EXPECT STREQUAL "found" AND NOT rc EQUAL 0)
  message(FATAL_ERROR "${HEADER} should compile here:\n${err}")
elseif(EXPECT STREQUAL "missing")
  if(rc EQUAL 0)
    message(FATAL_ERROR "${HEADER} is reachable from a layer below it")
  elseif(NOT err MATCHES "No such file|file not found")
    message(FATAL_ERROR "${HEADER} failed for another reason:\n${err}")
  endif()
endif()
