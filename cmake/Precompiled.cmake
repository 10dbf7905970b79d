# Precompiled headers: the standard-library and third-party headers that nearly every file of ours
# includes are parsed once per build instead of once per file. Our own headers are never in them:
# they change all the time, and a change to a precompiled header rebuilds everything.
#
# Each set is compiled by one target and reused by the others of its layer, which must compile with
# the same flags and definitions (so they link the same libraries); -Winvalid-pch (which CMake adds)
# reports a file that cannot use it. A file still includes what it uses: configure with
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to build without them and see a missing include.
set(TRAINER_PCH_STD
    <algorithm> <array> <charconv> <cmath> <coroutine> <cstddef> <cstdint> <cstring> <functional> <limits>
    <map> <memory> <optional> <set> <string> <string_view> <type_traits> <unordered_map> <utility>
    <variant> <vector>)
# The engine, the game and their benchmarks (compiled by engine_archive), and the same for the
# window and the runner, which SDL2's definitions set apart (compiled by frontend).
set(TRAINER_PCH_ENGINE ${TRAINER_PCH_STD}
    <fmt/format.h> <glm/vec2.hpp> <glm/vec3.hpp> <glm/vec4.hpp> <glm/mat4x4.hpp> <glm/gtc/quaternion.hpp>)
# Their tests (compiled by test_pch in tests/common; test_pch_window for the runner's and the
# window's tests).
set(TRAINER_PCH_TESTS ${TRAINER_PCH_ENGINE} <gtest/gtest.h>)
# The results server (compiled by trainer_server) and its programs (compiled by results_admin_lib:
# the server library alone builds with Boost's definitions).
set(TRAINER_PCH_SERVER ${TRAINER_PCH_STD} <nlohmann/json.hpp> <tl/expected.hpp>)
# Its tests, which talk to it with cpp-httplib (compiled by server_tests).
set(TRAINER_PCH_SERVER_TESTS ${TRAINER_PCH_SERVER} <gtest/gtest.h> <httplib.h>)

# trainer_precompile(target SET): `target` compiles the set TRAINER_PCH_<SET> for its layer.
function(trainer_precompile target set)
  target_precompile_headers(${target} PRIVATE ${TRAINER_PCH_${set}})
endfunction()

# trainer_reuse_precompiled(target owner): `target` uses the headers `owner` precompiled.
function(trainer_reuse_precompiled target owner)
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()
