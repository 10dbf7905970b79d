# Warnings for every target of ours (never for third-party code).
#
# Whether warnings are errors is a setting of the build, not of the code: the presets and CI set
# CMAKE_COMPILE_WARNING_AS_ERROR=ON, so that a warning fails them; a plain build
# (`cmake -B build && cmake --build build`, any build type, any compiler version) leaves it off and
# shows warnings without failing on them. `cmake --preset default --compile-no-warning-as-error`
# turns it off in a preset's build.
#
# GCC 12's middle end reports false positives inside libstdc++'s inlined string code, and which
# lines it picks shifts with every change of inlining: -Wrestrict for assigning a one-letter
# literal to a std::string at -O3 (`text = "0";`), -Warray-bounds and -Wstringop-overflow for
# `std::string(key) + "..."` at -O2. They are off for GCC 12 only (GCC 13 mends them); the sanitizer
# build checks bounds at run time.
set(TRAINER_GCC12_FALSE_POSITIVES -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow)
set(TRAINER_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
    "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:${TRAINER_GCC12_FALSE_POSITIVES}>")
function(trainer_warnings target)
  target_compile_options(${target} PRIVATE ${TRAINER_WARNING_FLAGS})
endfunction()
