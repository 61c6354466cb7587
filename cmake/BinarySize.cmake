# What the optimised executables map: their code pages are resident once touched, and the kernel's
# fault-around brings in their neighbours, so nearly the whole text section counts at home. Each
# function and object in a section of its own lets lld drop those nothing references; it also folds
# identical functions whose addresses nothing compares (clang marks those that are taken). The client:
# 2.0 MB less text, 1.6 MiB less resident at home.
if(REEF_LINKER STREQUAL "lld")
  set(_reef_optimised $<NOT:$<CONFIG:Debug>>)
  add_compile_options($<${_reef_optimised}:-ffunction-sections> $<${_reef_optimised}:-fdata-sections>)
  add_link_options($<${_reef_optimised}:LINKER:--icf=safe> $<${_reef_optimised}:LINKER:--gc-sections>)
endif()
