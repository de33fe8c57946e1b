# End-to-end benchmark of the three exports on generated configuration documents, with the
# cost of each phase of a call and the peers' cost of the same phases on the same bytes.
velmora_add_bench(bench_e2e
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e_corpus.cpp
          ${CMAKE_CURRENT_LIST_DIR}/e2e_peers.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e_report.cpp
          ${CMAKE_CURRENT_LIST_DIR}/e2e_writepath.cpp
  LIBS velmora_static OpenSSL::Crypto PkgConfig::PUGIXML Threads::Threads)
