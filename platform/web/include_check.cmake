# Fails when a source outside platform/web/ includes an emscripten header or
# uses its JavaScript bridges (the web host's folder holds all browser code).
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/control/* ${ROOT}/data/* ${ROOT}/video/* ${ROOT}/engine3d/* ${ROOT}/fills/* ${ROOT}/points/*
  ${ROOT}/parts/* ${ROOT}/platform/* ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
  ${ROOT}/bench/*.cpp)
set(bad)
foreach(f IN LISTS sources)
  if(f MATCHES "^platform/web/" OR NOT f MATCHES "\\.(cpp|h|c|cc|hpp)$")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} hits REGEX "#[ \t]*include[ \t]*[<\"]emscripten|EM_JS|EM_ASM|EMSCRIPTEN_KEEPALIVE")
  if(hits)
    list(APPEND bad ${f})
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "emscripten outside platform/web/: ${bad}")
endif()
