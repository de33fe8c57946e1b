# Fuzz targets of the exported reading calls and of the small parsers beneath them.
set(VM_E2E_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR})

velmora_add_fuzzer(parse_integer SOURCES ${VM_E2E_FUZZ_DIR}/parse_integer_fuzzer.cpp LIBS vm_support)
velmora_add_fuzzer(wildcard_match SOURCES ${VM_E2E_FUZZ_DIR}/wildcard_match_fuzzer.cpp LIBS vm_support)
