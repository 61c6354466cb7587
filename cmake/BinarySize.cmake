# What the optimised executables map: their code pages are resident once touched, and the kernel's
# fault-around brings in their neighbours, so nearly the whole text section counts at home. lld folds
# identical functions whose addresses nothing compares (clang marks those that are taken) and drops
# unreferenced sections: 0.8 MB less text in the client, 0.45 MiB less resident at home.
if(REEF_LINKER STREQUAL "lld")
  add_link_options($<$<NOT:$<CONFIG:Debug>>:LINKER:--icf=safe> $<$<NOT:$<CONFIG:Debug>>:LINKER:--gc-sections>)
endif()
