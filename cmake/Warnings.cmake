# Warnings for every target of ours (never for third-party code).
#
# Whether warnings are errors is a setting of the build, not of the code: the presets and CI set
# CMAKE_COMPILE_WARNING_AS_ERROR=ON, so that a warning fails them; a plain build
# (`cmake -B build && cmake --build build`, any build type, any compiler version) leaves it off and
# shows warnings without failing on them. `cmake --preset default --compile-no-warning-as-error`
# turns it off in a preset's build.
#
# GCC 12 at -O3 (Release) reports -Wrestrict inside libstdc++ for every assignment of a one-letter
# literal to a std::string (`text = "0";`), a false positive fixed in GCC 13: off for GCC 12 only.
set(TRAINER_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
function(trainer_warnings target)
  target_compile_options(${target} PRIVATE ${TRAINER_WARNING_FLAGS})
endfunction()
