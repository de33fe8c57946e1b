# End-to-end benchmark of the three exports on generated configuration documents, with the
# cost of each phase of a call and the peers' cost of the same phases on the same bytes.
velmora_add_bench(bench_e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e_corpus.cpp
          ${CMAKE_CURRENT_LIST_DIR}/e2e_peers.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e_report.cpp
          ${CMAKE_CURRENT_LIST_DIR}/e2e_writepath.cpp
  LIBS velmora_static OpenSSL::Crypto PkgConfig::PUGIXML Threads::Threads)
# Peak heap memory of reading calls and of the peers' read, through a counting allocator hook
# of its own (so kept apart from the timed programs).
velmora_add_bench(bench_memory
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/memory_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e_corpus.cpp
          ${CMAKE_CURRENT_LIST_DIR}/e2e_peers.cpp
  LIBS velmora_static OpenSSL::Crypto PkgConfig::PUGIXML Threads::Threads ${CMAKE_DL_LIBS})
