# Compiler flags of the fuzz build (MOSARO_FUZZ=ON). Configure it with clang 16:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DMOSARO_FUZZ=ON -DMOSARO_BUILD_TESTS=OFF
# GCC has no libFuzzer, and clang 14 cannot compile libstdc++ 12's <expected>. libstdc++ only
# offers std::expected when __cpp_concepts says 202002; clang 16 implements what it needs but
# still reports an older value, so the macro is set by hand.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  message(FATAL_ERROR "MOSARO_FUZZ needs clang 16 or newer (e.g. -DCMAKE_CXX_COMPILER=clang++-16)")
endif()
add_compile_options(-U__cpp_concepts -D__cpp_concepts=202002L
                    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g)
