# tarve_layer(NAME SOURCES pattern... [EXCLUDE regex...]): one static library
# of the demo's layers, made of the files the patterns find below TARVE_ROOT
# less those the regular expressions match, its includes from TARVE_ROOT.
# TARVE_LAYER_OPTIONS, when set, are compile options every layer takes.
function(tarve_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;EXCLUDE" ${ARGN})
  set(sources)
  foreach(pattern IN LISTS L_SOURCES)
    file(GLOB found CONFIGURE_DEPENDS ${TARVE_ROOT}/${pattern})
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${TARVE_ROOT})
  if(TARVE_LAYER_OPTIONS)
    target_compile_options(${name} PRIVATE ${TARVE_LAYER_OPTIONS})
  endif()
endfunction()
