# The installed library as an application developer meets it (cmake -P, from the test
# embed.installed): installed into a fresh prefix; only nursery_* exported; examples/host.c built
# with nothing but pkg-config and run on the demo script, its trace the program's byte for byte;
# examples/host.py the same; a CMake project built with find_package(nursery).
# Takes BUILD, SOURCE, LIBDIR, CC and SANITIZE (ON in the sanitizer build).
set(prefix ${BUILD}/embed-installed)
set(work ${BUILD}/embed-work)
file(REMOVE_RECURSE ${prefix} ${work})
file(MAKE_DIRECTORY ${work})

function(run)
  cmake_parse_arguments(PARSE_ARGV 0 RUN "" "OUTPUT;WHAT" "COMMAND")
  execute_process(COMMAND ${RUN_COMMAND} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${work})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${RUN_WHAT} failed (${code}):\n${RUN_COMMAND}\n${out}\n${err}")
  endif()
  if(RUN_OUTPUT)
    set(${RUN_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

run(WHAT "the install" COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
set(lib ${prefix}/${LIBDIR})
foreach(file include/nursery/nursery.h ${LIBDIR}/libnursery.a ${LIBDIR}/pkgconfig/nursery.pc
        ${LIBDIR}/cmake/nursery/nurseryConfig.cmake share/nursery/assets)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()

# Only the interface is exported.
run(WHAT "nm" OUTPUT symbols COMMAND nm -D --defined-only ${lib}/libnursery.so)
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
foreach(line ${lines})
  if(NOT line MATCHES " nursery_[a-z_]+$")
    message(FATAL_ERROR "libnursery.so exports more than nursery_*: ${line}")
  endif()
endforeach()
if(NOT symbols MATCHES "nursery_create")
  message(FATAL_ERROR "libnursery.so exports no nursery_create:\n${symbols}")
endif()

set(sanitize)
set(env LD_LIBRARY_PATH=${lib})
if(SANITIZE)
  set(sanitize -fsanitize=address,undefined)
endif()

# The header is C99 and C++.
run(WHAT "the header as C++" COMMAND c++ -std=c++17 -Wall -Wextra -pedantic -Werror -fsyntax-only -x c++
    ${prefix}/include/nursery/nursery.h)

# host.c with nothing but pkg-config.
run(WHAT "pkg-config" OUTPUT flags COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${lib}/pkgconfig
    pkg-config --cflags --libs nursery)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(WHAT "compiling examples/host.c" COMMAND ${CC} -std=c99 -Wall -Wextra -pedantic -Werror ${sanitize}
    ${SOURCE}/examples/host.c ${flags} -o ${work}/host)

set(demo ${SOURCE}/scripts/demo.script)
run(WHAT "the installed program" OUTPUT expected COMMAND ${prefix}/games/nursery --headless --script ${demo} --trace -)
run(WHAT "examples/host.c" OUTPUT traced COMMAND ${CMAKE_COMMAND} -E env ${env} ${work}/host ${demo})
if(NOT traced STREQUAL expected)
  file(WRITE ${work}/expected.trace "${expected}")
  file(WRITE ${work}/host.trace "${traced}")
  message(FATAL_ERROR "host.c's trace differs from the program's: diff ${work}/expected.trace ${work}/host.trace")
endif()
if(NOT expected MATCHES "assets=${prefix}/share/nursery/assets\n")
  message(FATAL_ERROR "the installed library does not use its installed pack:\n${expected}")
endif()

# The Python host through ctypes (in the sanitizer build the sanitizer's runtime is loaded first).
set(python_env ${env} NURSERY_LIBRARY=${lib}/libnursery.so.1)
if(SANITIZE)
  run(WHAT "finding libasan" OUTPUT asan COMMAND ${CC} -print-file-name=libasan.so)
  string(STRIP "${asan}" asan)
  list(APPEND python_env LD_PRELOAD=${asan} ASAN_OPTIONS=detect_leaks=0)
endif()
run(WHAT "examples/host.py" OUTPUT traced COMMAND ${CMAKE_COMMAND} -E env ${python_env} python3 ${SOURCE}/examples/host.py ${demo})
if(NOT traced STREQUAL expected)
  file(WRITE ${work}/expected.trace "${expected}")
  file(WRITE ${work}/host-py.trace "${traced}")
  message(FATAL_ERROR "host.py's trace differs from the program's: diff ${work}/expected.trace ${work}/host-py.trace")
endif()

# find_package(nursery) in a project of its own.
run(WHAT "configuring the CMake consumer" COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/embed/consumer -B ${work}/consumer
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${CC} "-DCMAKE_C_FLAGS=${sanitize}")
run(WHAT "building the CMake consumer" COMMAND ${CMAKE_COMMAND} --build ${work}/consumer)
run(WHAT "the CMake consumer" OUTPUT said COMMAND ${CMAKE_COMMAND} -E env ${env} ${work}/consumer/consumer)
if(NOT said MATCHES "frames=60")
  message(FATAL_ERROR "the CMake consumer said: ${said}")
endif()
file(REMOVE_RECURSE ${prefix} ${work})
