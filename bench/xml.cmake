# XML parse and write throughput on generated configuration documents, side by side with
# pugixml and tinyxml2 on the same bytes.
velmora_add_bench(bench_xml SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_bench.cpp
                  LIBS vm_litexml PkgConfig::PUGIXML PkgConfig::TINYXML2)
