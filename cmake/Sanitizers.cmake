# Sanitizer and fuzzer flags for the whole tree, chosen by the preset. Every sanitized build stops
# at the first report, so a finding fails its test or fuzz run instead of scrolling past.
if(QUORVEX_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
elseif(QUORVEX_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

if(QUORVEX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz build needs clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# Shared libraries are linked with every symbol resolved, except where clang keeps the sanitizer
# runtime in the executable: there the runtime's symbols are found when the program loads.
set(QUORVEX_SHARED_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (QUORVEX_FUZZ OR QUORVEX_SANITIZE))
    set(QUORVEX_SHARED_NO_UNDEFINED "")
endif()
