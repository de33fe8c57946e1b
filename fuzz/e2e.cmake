# Fuzz targets of the exported reading calls and of the small parsers beneath them.
set(VM_E2E_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR})

velmora_add_fuzzer(parse_integer SOURCES ${VM_E2E_FUZZ_DIR}/parse_integer_fuzzer.cpp LIBS vm_support)
velmora_add_fuzzer(wildcard_match SOURCES ${VM_E2E_FUZZ_DIR}/wildcard_match_fuzzer.cpp LIBS vm_support)
velmora_add_fuzzer(read_declaration SOURCES ${VM_E2E_FUZZ_DIR}/read_declaration_fuzzer.cpp LIBS vm_litexml)
velmora_add_fuzzer(export_read_plain SOURCES ${VM_E2E_FUZZ_DIR}/export_read_plain_fuzzer.cpp LIBS velmora_static)
velmora_add_fuzzer(export_read_xmb SOURCES ${VM_E2E_FUZZ_DIR}/export_read_xmb_fuzzer.cpp LIBS velmora_static)
velmora_add_fuzzer(export_write_plain SOURCES ${VM_E2E_FUZZ_DIR}/export_write_plain_fuzzer.cpp LIBS velmora_static)
