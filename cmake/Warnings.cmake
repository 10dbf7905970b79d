# Warnings are errors for every target of ours (never for third-party code).
function(trainer_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wnon-virtual-dtor -Woverloaded-virtual)
endfunction()
