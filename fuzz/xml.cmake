# The XML parser, with the writer and a read-back of what it writes.
velmora_add_fuzzer(xml_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/xml_parse_fuzzer.cpp LIBS vm_litexml)
