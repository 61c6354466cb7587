# ccache with the source root as base directory, so that a fresh clone in another
# folder still hits the cache. Its inode cache keeps each included file's hash by inode and times:
# without it every compile hashes its precompiled header again (the game's is 146 MB), which cost
# gcc 0.25 s of a 1.3 s miss and 0.3 s of a hit; with it a hit takes 0.02 s.
find_program(REEF_CCACHE ccache)
if(REEF_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_INODECACHE=1 ${REEF_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
