# zv_add_test(<target> LABEL <module> SOURCES <files...> LIBS <libs...> [NO_WHOLE] [WAITING]
#             [WHOLE_EXCLUDE <gtest patterns...>] [WAITING_TESTS <gtest patterns...>])
# One GoogleTest binary per module, registered with CTest under the module's label
# so that `ctest -L <module>` runs one module's tests. NO_WHOLE: no whole-binary run (tests that
# each start programs of their own, which share nothing in the test process). WHOLE_EXCLUDE:
# tests the whole-binary run leaves out, long ones that use nothing another test may leave
# behind (each still runs on its own). WAITING: its tests spend their time waiting in real time
# on programs they start, or on sockets and timeouts, not computing; see "CI" in
# docs/architecture.md. WAITING_TESTS: those of the binary's tests that wait so.
# Every other test takes one slot of the resource `cpu`. scripts/test.sh gives CTest as many of
# those as there are cores and runs more tests at once than that, so waiting tests fill the time
# the computing ones leave while never more computing tests run than there are cores. Without a
# resource file (a plain `ctest -jN`) the property is ignored.
# With ZV_UNITY_TESTS (on in the sanitizer build) a binary's test files compile as one combined
# unit, which parses GoogleTest and the headers they share once instead of once a file. File-local
# names (in an anonymous namespace, or static) then meet those of the binary's other test files:
# where two files define the same one, share it in a test header, or compile one of the files
# apart: set_source_files_properties(FILE PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
function(zv_test_options target)
    if(ZV_SANITIZE)
        # The tests' own code is mostly assertion macros that cost much to optimise and run once;
        # the code they test keeps its level. Half the compile time of a test file.
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

function(zv_add_test target)
    if(NOT ZV_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "NO_WHOLE;WAITING" "LABEL" "SOURCES;LIBS;WHOLE_EXCLUDE;WAITING_TESTS"
                          ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    zv_test_options(${target})
    if(ZV_PCH)
        target_precompile_headers(${target} REUSE_FROM zv_pch_tests)
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ZV_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                                   UNITY_BUILD_BATCH_SIZE ${ZV_UNITY_BATCH_SIZE})
    endif()
    target_compile_definitions(${target} PRIVATE ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                 ZV_PROGRAM_DIR="${ZV_PROGRAM_DIR}")
    set(cpu RESOURCE_GROUPS cpu:1)
    if(ARG_WAITING)
        set(cpu)
    endif()
    # Parameterised tests keep the names GoogleTest lists (the printed values can hold addresses,
    # which would change the name from run to run and lose its recorded cost). Tests that open
    # sound get SDL's silent dummy device, as on CI.
    set(discover DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set(properties LABELS ${ARG_LABEL} ENVIRONMENT "SDL_AUDIODRIVER=dummy")
    set(computing)
    if(ARG_WAITING_TESTS)
        # The binary's tests are listed twice: the waiting ones without a `cpu` slot, the others
        # with one.
        list(JOIN ARG_WAITING_TESTS ":" waiting)
        set(computing TEST_FILTER "-${waiting}")
        gtest_discover_tests(${target} ${discover} TEST_FILTER "${waiting}"
                             TEST_LIST ${target}_WAITING PROPERTIES ${properties})
    endif()
    gtest_discover_tests(${target} ${discover} ${computing} PROPERTIES ${properties} ${cpu})
    if(ZV_TEST_WHOLE_BINARIES AND NOT ARG_NO_WHOLE)
        # Every test of the binary in one process, in their order: what one test leaves behind
        # (a cache, a registered class, a setting) meets the next.
        set(filter)
        if(ARG_WHOLE_EXCLUDE)
            list(JOIN ARG_WHOLE_EXCLUDE ":" excluded)
            set(filter "--gtest_filter=-${excluded}")
        endif()
        add_test(NAME whole.${target} COMMAND ${target} ${filter}
                 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        # Started before the short per-test runs, which then fill the cores around them.
        set_tests_properties(whole.${target} PROPERTIES LABELS "${ARG_LABEL};whole" COST 100
                             ENVIRONMENT "SDL_AUDIODRIVER=dummy" ${cpu})
    endif()
endfunction()

# zv_unity_code(<target>)
# With ZV_UNITY_CODE (on in the sanitizer and fuzzer builds) a library's or program's files compile
# as combined units of ZV_UNITY_CODE_BATCH_SIZE files, which parse the headers they share once.
# File-local names (an anonymous namespace, static) of one target's files then meet: a helper two
# files carry belongs in a header of their module, two different things need names that tell them
# apart. A clash fails only those builds, with "redefinition of" ("Cutting the build" in
# docs/architecture.md).
function(zv_unity_code target)
    if(ZV_UNITY_CODE)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                                   UNITY_BUILD_BATCH_SIZE ${ZV_UNITY_CODE_BATCH_SIZE})
    endif()
endfunction()

# zv_add_library(<target> SOURCES <files...> LIBS <public libs...>)
# Headers are included by their path from the repository root ("framework/FileObject.h").
function(zv_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    zv_unity_code(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# zv_add_fuzzer(<target> SOURCES <files...> LIBS <libs...> [SEEDS <files or folders...>]
#               [DEPENDS <targets that make the seeds...>] [MOST_RUNS <n>])
# A libFuzzer target (its sources define LLVMFuzzerTestOneInput), built only when the project is
# configured with ZV_BUILD_FUZZERS (clang). Each one is also a CTest test labelled `fuzz` that
# starts from the seeds and stops after ZV_FUZZ_RUNS inputs, or MOST_RUNS when fewer (a target
# whose every input plays part of a game); `zv_fuzzers` builds them all.
function(zv_add_fuzzer target)
    if(NOT ZV_BUILD_FUZZERS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "MOST_RUNS" "SOURCES;LIBS;SEEDS;DEPENDS" ${ARGN})
    set(runs ${ZV_FUZZ_RUNS})
    if(ARG_MOST_RUNS AND ARG_MOST_RUNS LESS runs)
        set(runs ${ARG_MOST_RUNS})
    endif()
    add_executable(${target} ${ARG_SOURCES})
    zv_unity_code(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    target_compile_definitions(${target} PRIVATE ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                 ZV_PROGRAM_DIR="${ZV_FUZZ_GAME_DIR}")
    if(NOT TARGET zv_fuzzers)
        # In the sanitizer build the fuzzers and their seeds are part of the build itself.
        if(ZV_SANITIZE)
            add_custom_target(zv_fuzzers ALL)
        else()
            add_custom_target(zv_fuzzers)
        endif()
    endif()
    add_dependencies(zv_fuzzers ${target} ${ARG_DEPENDS})
    set_property(GLOBAL APPEND PROPERTY ZV_FUZZER_TARGETS ${target})
    add_test(NAME fuzz.${target}
        COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${target}> "-DSEEDS=${ARG_SEEDS}"
                -DWORK=${CMAKE_BINARY_DIR}/fuzz/${target}.work -DRUNS=${runs}
                -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
    # A fuzzer computes all the time: one of scripts/test.sh's `cpu` slots.
    set_tests_properties(fuzz.${target} PROPERTIES LABELS fuzz RESOURCE_GROUPS cpu:1)
endfunction()

# In the sanitizer build with the fuzzers (ZV_SANITIZE and ZV_BUILD_FUZZERS), the fuzzers and
# the libraries they link, directly or through others, count the edges they pass; nothing else
# does, so the tests of the window modules do not pay for counters no fuzzer reads. Called once
# every target is defined. (The fuzzer build of its own instruments every source.)
function(zv_fuzz_coverage)
    get_property(pending GLOBAL PROPERTY ZV_FUZZER_TARGETS)
    if(NOT (ZV_SANITIZE AND ZV_BUILD_FUZZERS) OR NOT pending)
        return()
    endif()
    set(reached)
    while(pending)
        list(POP_FRONT pending target)
        if(NOT TARGET ${target} OR target IN_LIST reached)
            continue()
        endif()
        get_target_property(imported ${target} IMPORTED)
        get_target_property(type ${target} TYPE)
        if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
            continue()
        endif()
        list(APPEND reached ${target})
        get_target_property(libs ${target} LINK_LIBRARIES)
        if(libs)
            list(APPEND pending ${libs})
        endif()
    endwhile()
    foreach(target ${reached})
        target_compile_options(${target} PRIVATE -fsanitize-coverage=inline-8bit-counters,pc-table)
    endforeach()
    message(STATUS "Edge counters for the fuzzers in: ${reached}")
endfunction()

# With ZV_PCH the headers below are compiled once per set of flags, in two host targets: one for
# the code (libraries and programs) and one for the test binaries, which compile at other flags.
# Every target reuses one of them; gcc takes a precompiled header only when the flags that shape
# it agree (-Winvalid-pch, which CMake adds, says when they do not). A macro a target defines on
# the command line does not matter as long as these headers do not read it.
set(ZV_PCH_HEADERS <algorithm> <array> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
                   <filesystem> <functional> <map> <memory> <optional> <span> <string>
                   <string_view> <utility> <vector>)

function(zv_pch_hosts)
    if(NOT ZV_PCH)
        return()
    endif()
    # Some packages' compile flags (SDL's, FFmpeg's) set feature macros that the C library's
    # headers read, so a header precompiled without them would not fit the sources that use those
    # packages. Every source gets them instead: with the _GNU_SOURCE that g++ and clang++ always
    # define they change nothing in those headers.
    add_compile_options(-pthread)
    add_compile_definitions(_DEFAULT_SOURCE _XOPEN_SOURCE=600)
    set(empty ${CMAKE_BINARY_DIR}/zv_pch_host.cpp)
    file(WRITE ${empty} "")
    add_library(zv_pch_code OBJECT ${empty})
    target_precompile_headers(zv_pch_code PRIVATE ${ZV_PCH_HEADERS})
    if(ZV_BUILD_TESTS)
        add_library(zv_pch_tests OBJECT ${empty})
        zv_test_options(zv_pch_tests)
        target_link_libraries(zv_pch_tests PRIVATE GTest::gtest)
        target_precompile_headers(zv_pch_tests PRIVATE ${ZV_PCH_HEADERS} <gtest/gtest.h>)
    endif()
endfunction()

# Gives every library and program under <dir> that has no precompiled header yet the code's,
# except those compiled with options of their own (which would not match it).
function(zv_pch_remaining dir)
    if(NOT ZV_PCH)
        return()
    endif()
    get_target_property(shared zv_pch_code COMPILE_OPTIONS)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$"
           OR target MATCHES "^zv_pch_")
            continue()
        endif()
        get_target_property(reuse ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(options ${target} COMPILE_OPTIONS)
        if(reuse OR NOT "${options}" STREQUAL "${shared}")
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM zv_pch_code)
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        zv_pch_remaining(${subdir})
    endforeach()
endfunction()
