# Storage descriptor texts and the descriptor probe on arbitrary replies.
velmora_add_fuzzer(decode_descriptor SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/decode_descriptor_fuzzer.cpp
                   LIBS vm_hardware)
