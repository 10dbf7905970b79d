# The linker for every program of ours. TRAINER_LINKER names one the compiler can use through
# -fuse-ld= (mold, lld, gold, bfd); empty (a plain build) keeps the compiler's default. The presets
# choose mold (scripts/packages/core.txt installs it): it links the sanitizer build's test programs
# about five times faster than the default linker (docs/building.md has the figures).
# A named linker that is not installed is reported and the default is used.
set(TRAINER_LINKER "" CACHE STRING "Linker passed as -fuse-ld= (mold, lld, gold, bfd); empty: the compiler's default")
if(TRAINER_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${TRAINER_LINKER}" TRAINER_LINKER_WORKS_${TRAINER_LINKER})
  if(TRAINER_LINKER_WORKS_${TRAINER_LINKER})
    add_link_options("-fuse-ld=${TRAINER_LINKER}")
  else()
    message(WARNING "TRAINER_LINKER=${TRAINER_LINKER} does not work with ${CMAKE_CXX_COMPILER}; "
                    "linking with its default linker (bash scripts/deps.sh installs mold)")
  endif()
endif()
