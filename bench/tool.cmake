# The velmora tool's commands on a 10 MiB document, each beside one reading call of the same
# document (the export the client makes), which is the yardstick of the commands' cost.
velmora_add_bench(bench_tool
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/e2e_corpus.cpp
  LIBS velmora_toolkit)
