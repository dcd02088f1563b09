# One static library per module folder: api/public and api/protected are its interface, src/ its code,
# tests/ one GoogleTest binary, bench/ one Google Benchmark binary, and with MX_FUZZ each fuzz/<stem>.cpp a
# libFuzzer binary <Module>_fuzz_<stem> (seed inputs in fuzz/corpus/<stem>/).
#
# Classes register themselves with the type manager during static initialisation and nothing may refer
# to them by symbol, so every module is linked whole into whatever uses it.

include(${CMAKE_CURRENT_LIST_DIR}/MXTestSuites.cmake)

function(mx_link_modules TARGET VISIBILITY)
    foreach(dep IN LISTS ARGN)
        if(TARGET ${dep} AND NOT dep MATCHES "::")
            get_target_property(kind ${dep} TYPE)
        else()
            set(kind "")
        endif()
        if(kind STREQUAL "STATIC_LIBRARY")
            target_link_libraries(${TARGET} ${VISIBILITY} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
        else()
            target_link_libraries(${TARGET} ${VISIBILITY} ${dep})
        endif()
    endforeach()
endfunction()

# What every executable of the build carries: in the thread-sanitizer build, the suppressions of the races
# inside system libraries (scripts/tsan-suppressions.txt).
function(mx_executable_defaults TARGET)
    if(MX_TSAN_DEFAULTS_SOURCE)
        target_sources(${TARGET} PRIVATE ${MX_TSAN_DEFAULTS_SOURCE})
    endif()
endfunction()

# mx_module(NAME [DEPS module...] [LIBS external...] [TEST_LIBS external...] [BENCH_LIBS external...])
function(mx_module NAME)
    cmake_parse_arguments(M "" "" "DEPS;LIBS;TEST_LIBS;BENCH_LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/api/*.h)
    add_library(${NAME} STATIC ${sources})
    # Optimised, every batch compiles its own copy of the shared headers' inline functions: four times as
    # many sources in a library's batch take about two fifths less processor time. Unoptimised test code
    # gains nothing from larger batches and keeps more of them to compile side by side.
    math(EXPR batch "${CMAKE_UNITY_BUILD_BATCH_SIZE} * 4")
    set_target_properties(${NAME} PROPERTIES UNITY_BUILD_BATCH_SIZE ${batch})
    target_include_directories(${NAME} PUBLIC
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/api/public>
        $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/api/protected>
        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    mx_link_modules(${NAME} PUBLIC ${M_DEPS})
    target_link_libraries(${NAME} PUBLIC ${M_LIBS} Threads::Threads)

    if(MX_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
        # tests/fixtures/ is a static library linked like a module: code only reachable by registration.
        file(GLOB fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/*.cpp)
        if(tests)
            add_executable(${NAME}_tests ${tests})
            mx_executable_defaults(${NAME}_tests)
            # Test code compiles in half the time unoptimised; the libraries under test keep their flags.
            target_compile_options(${NAME}_tests PRIVATE $<$<CONFIG:Debug>:-O0 ${MX_TEST_DEBUG_INFO}>)
            if(fixtures)
                add_library(${NAME}_test_fixtures STATIC ${fixtures})
                mx_link_modules(${NAME}_test_fixtures PUBLIC ${NAME})
                mx_link_modules(${NAME}_tests PRIVATE ${NAME}_test_fixtures)
            endif()
            target_include_directories(${NAME}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                ${CMAKE_CURRENT_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/support)
            mx_link_modules(${NAME}_tests PRIVATE ${NAME})
            target_link_libraries(${NAME}_tests PRIVATE mx_test_machine GTest::gtest_main GTest::gmock
                ${M_TEST_LIBS})
            target_compile_definitions(${NAME}_tests PRIVATE
                MX_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MX_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
            mx_test_suites(${NAME}_tests ${NAME}_tests ENVIRONMENT "MX_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
        endif()
    endif()

    if(MX_BUILD_TESTS AND MX_BUILD_BENCHES AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench)
        file(GLOB_RECURSE benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
        if(benches)
            add_executable(${NAME}_bench ${benches})
            target_compile_options(${NAME}_bench PRIVATE $<$<CONFIG:Debug>:-O0>)
            target_include_directories(${NAME}_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/support)
            mx_link_modules(${NAME}_bench PRIVATE ${NAME})
            target_link_libraries(${NAME}_bench PRIVATE benchmark::benchmark benchmark::benchmark_main
                ${M_BENCH_LIBS})
        endif()
    endif()

    if(MX_FUZZ)
        # Coverage and sanitizers in the library itself, so the fuzzer sees and checks the code under test.
        target_compile_options(${NAME} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
            -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options(${NAME} INTERFACE -fsanitize=address,undefined)
        file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
        foreach(source IN LISTS fuzzers)
            get_filename_component(stem ${source} NAME_WE)
            set(fuzzer ${NAME}_fuzz_${stem})
            add_executable(${fuzzer} ${source})
            target_include_directories(${fuzzer} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src
                ${CMAKE_SOURCE_DIR}/tests/support)
            target_compile_options(${fuzzer} PRIVATE -fsanitize=fuzzer,address,undefined
                -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
            target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer,address,undefined)
            mx_link_modules(${fuzzer} PRIVATE ${NAME})
            add_dependencies(mx_fuzz_all ${fuzzer})
            # Line 1: the executable; line 2: its seed corpus; line 3, from fuzz/<stem>.options when there is
            # one, the target's own options (seeds longer than the run's default input length).
            set(options "")
            if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${stem}.options)
                file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${stem}.options options LIMIT_COUNT 1)
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                    ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${stem}.options)
            endif()
            file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets/${fuzzer}
                CONTENT "$<TARGET_FILE:${fuzzer}>\n${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${stem}\n${options}\n")
        endforeach()
    endif()
endfunction()
